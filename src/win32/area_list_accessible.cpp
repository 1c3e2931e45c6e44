/*
 * Answers accessibility clients for the area list, so that they learn of ticks a plain list box
 * has no state for. Answer wraps the system's standard object in an AreaListAccessible and hands
 * it to the client, which then holds it by reference count. IsSelf and RowOf sort a child id into
 * the list itself, a row or neither, and the name, role and state methods build on them. Other
 * questions go to the standard object. A client may still hold the object when the list's window
 * is gone, so the window is checked before rows are counted.
 */
#include "win32/area_list_accessible.h"

#include <string>

#include "core/text/wide_text.h"
#include "ui/window_texts.h"
#include "win32/area_list.h"

namespace palvenor::win32 {

// SELECTED follows the caret row, not the tick, and FOCUSED is added only to that row, so focus on
// the list does not mark all its rows. A ticked caret row in a focused, enabled list gives
// 0x100000 | 0x200000 | 0x10 | 0x2 | 0x4 = 0x300016.
LONG AreaRowState(const AreaRowFacts& row) {
    LONG state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    if (row.ticked) {
        state |= STATE_SYSTEM_CHECKED;
    }
    if (row.current) {
        state |= STATE_SYSTEM_SELECTED;
        if (row.focused) {
            state |= STATE_SYSTEM_FOCUSED;
        }
    }
    if (!row.enabled) {
        state |= STATE_SYSTEM_UNAVAILABLE;
    }
    return state;
}

LRESULT AreaListAccessible::Answer(HWND list, WPARAM wparam) {
    ScopedCom<IAccessible> standard;
    if (FAILED(
            CreateStdAccessibleObject(list, OBJID_CLIENT, IID_IAccessible, standard.Receive()))) {
        return 0;
    }
    // The object starts with one reference, held by this function. LresultFromObject takes what
    // the client needs, so the Release below gives up only our own; if it fails, that Release
    // frees the object and the failure code goes back as the result.
    auto* object = new AreaListAccessible(list, std::move(standard));
    const LRESULT result = LresultFromObject(IID_IAccessible, wparam, object);
    object->Release();
    return result;
}

// Takes over the reference to the standard object; the window handle is only noted, not owned.
// Answer is the one maker and gives up when there is no standard object, so the forwarding methods
// use standard_ without a check.
AreaListAccessible::AreaListAccessible(HWND list, ScopedCom<IAccessible> standard)
    : list_(list), standard_(std::move(standard)) {}

HRESULT AreaListAccessible::QueryInterface(REFIID id, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all three.
    // The caller gets a reference of its own to release.
    if (id == IID_IUnknown || id == IID_IDispatch || id == IID_IAccessible) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AreaListAccessible::AddRef() {
    return ++references_;
}

ULONG AreaListAccessible::Release() {
    // Kept in a local because the object may be gone by the return: after the delete no member may
    // be read.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool AreaListAccessible::IsSelf(const VARIANT& child) const {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

int AreaListAccessible::RowOf(const VARIANT& child) const {
    // Child ids count from 1, as 0 is CHILDID_SELF, while list box rows count from 0: with 3 rows,
    // id 3 is row 2 and id 4 gives -1. A destroyed list gives -1, and so does a count of LB_ERR
    // (-1), since an id that gets that far is at least 1.
    if (child.vt != VT_I4 || child.lVal <= CHILDID_SELF || !IsWindow(list_)) {
        return -1;
    }
    const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
    return child.lVal <= count ? static_cast<int>(child.lVal - 1) : -1;
}

// A list already destroyed counts as empty, not as an error.
HRESULT AreaListAccessible::get_accChildCount(LONG* count) {
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = IsWindow(list_) ? static_cast<LONG>(SendMessageW(list_, LB_GETCOUNT, 0, 0)) : 0;
    return S_OK;
}

// Rows are simple elements: no object of their own.
HRESULT AreaListAccessible::get_accChild(VARIANT child, IDispatch** dispatch) {
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    *dispatch = nullptr;
    // S_FALSE with a null pointer tells the client to ask this object about the row by its id. The
    // list itself and ids past the rows are left to the standard object.
    return RowOf(child) >= 0 ? S_FALSE : standard_->get_accChild(child, dispatch);
}

HRESULT AreaListAccessible::get_accName(VARIANT child, BSTR* name) {
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    if (IsSelf(child)) {
        *name = SysAllocString(Widen(msg::kAreaListName).c_str());
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    const int row = RowOf(child);
    if (row < 0) {
        return E_INVALIDARG;
    }
    const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    // Checked before the buffer is sized: LB_ERR is -1, and -1 + 1 would leave LB_GETTEXT no room
    // to write.
    if (length == LB_ERR) {
        return E_INVALIDARG;
    }
    // LB_GETTEXTLEN leaves out the closing null that LB_GETTEXT also writes: a name of 3
    // characters needs a buffer of 4.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(text.data()));
    *name = SysAllocString(text.c_str());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT AreaListAccessible::get_accRole(VARIANT child, VARIANT* role) {
    if (role == nullptr) {
        return E_POINTER;
    }
    // Emptied first, so that a refused child id leaves the caller a valid VT_EMPTY variant.
    VariantInit(role);
    if (IsSelf(child)) {
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_LIST;
        return S_OK;
    }
    if (RowOf(child) < 0) {
        return E_INVALIDARG;
    }
    role->vt = VT_I4;
    role->lVal = kAreaRowRole;
    return S_OK;
}

HRESULT AreaListAccessible::get_accState(VARIANT child, VARIANT* state) {
    if (state == nullptr) {
        return E_POINTER;
    }
    VariantInit(state);
    if (IsSelf(child)) {
        return standard_->get_accState(child, state);
    }
    const int row = RowOf(child);
    if (row < 0) {
        return E_INVALIDARG;
    }
    // Read afresh for each question; nothing is cached. GetFocus knows only the calling thread's
    // focus, so this has to run on the list's thread. The enabled flag is the whole list's, so its
    // rows become unavailable together.
    const AreaRowFacts facts{
        .ticked = AreaList::TickedAt(list_, row),
        .current = SendMessageW(list_, LB_GETCARETINDEX, 0, 0) == row,
        .focused = GetFocus() == list_,
        .enabled = IsWindowEnabled(list_) != FALSE,
    };
    state->vt = VT_I4;
    state->lVal = AreaRowState(facts);
    return S_OK;
}

// What follows is the standard object's, for the list and its rows alike.

HRESULT AreaListAccessible::GetTypeInfoCount(UINT* count) {
    return standard_->GetTypeInfoCount(count);
}

HRESULT AreaListAccessible::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
    return standard_->GetTypeInfo(index, locale, info);
}

HRESULT AreaListAccessible::GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) {
    return standard_->GetIDsOfNames(id, names, count, locale, ids);
}

HRESULT AreaListAccessible::Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) {
    return standard_->Invoke(member, id, locale, flags, params, result, exception, argument_error);
}

HRESULT AreaListAccessible::get_accParent(IDispatch** parent) {
    return standard_->get_accParent(parent);
}

// Child ids go through unchanged here and below, so these answers fit the names and states above
// only while the standard object numbers the rows as RowOf does, from 1.
HRESULT AreaListAccessible::get_accValue(VARIANT child, BSTR* value) {
    return standard_->get_accValue(child, value);
}

HRESULT AreaListAccessible::get_accDescription(VARIANT child, BSTR* description) {
    return standard_->get_accDescription(child, description);
}

HRESULT AreaListAccessible::get_accHelp(VARIANT child, BSTR* help) {
    return standard_->get_accHelp(child, help);
}

HRESULT AreaListAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
    return standard_->get_accHelpTopic(file, child, topic);
}

HRESULT AreaListAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    return standard_->get_accKeyboardShortcut(child, shortcut);
}

HRESULT AreaListAccessible::get_accFocus(VARIANT* child) {
    return standard_->get_accFocus(child);
}

HRESULT AreaListAccessible::get_accSelection(VARIANT* children) {
    return standard_->get_accSelection(children);
}

HRESULT AreaListAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    return standard_->get_accDefaultAction(child, action);
}

HRESULT AreaListAccessible::accSelect(LONG flags, VARIANT child) {
    return standard_->accSelect(flags, child);
}

HRESULT AreaListAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) {
    return standard_->accLocation(left, top, width, height, child);
}

HRESULT AreaListAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    return standard_->accNavigate(direction, start, end);
}

HRESULT AreaListAccessible::accHitTest(LONG left, LONG top, VARIANT* child) {
    return standard_->accHitTest(left, top, child);
}

HRESULT AreaListAccessible::accDoDefaultAction(VARIANT child) {
    return standard_->accDoDefaultAction(child);
}

HRESULT AreaListAccessible::put_accName(VARIANT child, BSTR name) {
    return standard_->put_accName(child, name);
}

HRESULT AreaListAccessible::put_accValue(VARIANT child, BSTR value) {
    return standard_->put_accValue(child, value);
}

}  // namespace palvenor::win32
