// The small dialog that asks for a line of text (the site address): Qt's
// input dialog, whose OK first asks the request's check and, when the check
// finds a problem, stays open with the reason under the field.
#pragma once

#include <QInputDialog>

#include "ui/desktop.h"

class QLabel;
class QLineEdit;

namespace palvenor::qt {

class TextDialog : public QInputDialog {
    Q_OBJECT

public:
    TextDialog(QWidget* parent, const ui::TextRequest& request);

    // The field's text, trimmed.
    std::string Answer() const;

    void done(int result) override;

private:
    void ShowProblem(const ui::TextProblem& problem);

    ui::TextCheck check_;
    QString prompt_;
    QLabel* reason_ = nullptr;
};

}  // namespace palvenor::qt
