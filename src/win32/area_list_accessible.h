// The area list as accessibility clients (screen readers) see it: each row a
// check box named for its area and checked when it is ticked, the list named
// 地域. The rows' ticks are the list's own drawing, which the system's
// standard object for a list box knows nothing of; everything else it
// answers is passed on from it.
#pragma once

#include <oleacc.h>
#include <windows.h>

#include <atomic>

#include "win32/scoped_win.h"

namespace palvenor::win32 {

// The role and state of one row.
struct AreaRowFacts {
    bool ticked = false;
    bool current = false;  // the list's caret row
    bool focused = false;  // the list has the keyboard focus
    bool enabled = true;   // the list takes input
};
LONG AreaRowState(const AreaRowFacts& row);
inline constexpr LONG kAreaRowRole = ROLE_SYSTEM_CHECKBUTTON;

class AreaListAccessible final : public IAccessible {
public:
    // The list's answer to WM_GETOBJECT for OBJID_CLIENT; 0 when the system
    // made no standard object to build on, and the list's own answer is due.
    static LRESULT Answer(HWND list, WPARAM wparam);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: the standard object's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT* argument_error) override;

    // IAccessible: the rows' count, names, role and state here; the rest
    // from the standard object.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** dispatch) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    AreaListAccessible(HWND list, ScopedCom<IAccessible> standard);
    ~AreaListAccessible() = default;
    // The row a child id names (0 for the first), or -1 for the list itself
    // or an id past the rows.
    int RowOf(const VARIANT& child) const;
    bool IsSelf(const VARIANT& child) const;

    std::atomic<ULONG> references_{1};
    HWND list_;
    ScopedCom<IAccessible> standard_;
};

}  // namespace palvenor::win32
