#include "qt/text_dialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace palvenor::qt {
namespace {

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TextDialog::TextDialog(QWidget* parent, const ui::TextRequest& request)
    : QInputDialog(parent), check_(request.check), prompt_(Utf8(request.prompt)) {
    setWindowTitle(Utf8(request.caption));
    setLabelText(prompt_);
    setTextValue(Utf8(request.text));
    // Shown, the dialog selects its field: typing or pasting replaces the
    // text offered.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

std::string TextDialog::Answer() const {
    return textValue().trimmed().toStdString();
}

void TextDialog::done(int result) {
    if (result == QDialog::Accepted && check_) {
        if (const std::optional<ui::TextProblem> problem = check_(Answer())) {
            ShowProblem(*problem);
            return;
        }
    }
    QInputDialog::done(result);
}

// The reason goes under the field; where the dialog's layout is not the box
// it is known as, under the prompt instead. The caret ends up after the text,
// ready to put it right.
void TextDialog::ShowProblem(const ui::TextProblem& problem) {
    setTextValue(Utf8(problem.replacement));
    auto* field = findChild<QLineEdit*>();
    auto* box = qobject_cast<QBoxLayout*>(layout());
    if (field != nullptr && box != nullptr && box->indexOf(field) >= 0) {
        if (reason_ == nullptr) {
            reason_ = new QLabel(this);
            reason_->setObjectName(QStringLiteral("reason"));
            reason_->setWordWrap(true);
            reason_->setTextFormat(Qt::PlainText);
            box->insertWidget(box->indexOf(field) + 1, reason_);
        }
        reason_->setText(Utf8(problem.reason));
        reason_->show();
    } else {
        setLabelText(prompt_ + QStringLiteral("\n\n") + Utf8(problem.reason));
    }
    if (field != nullptr) {
        field->setFocus();
        field->deselect();
        field->end(false);
    }
}

}  // namespace palvenor::qt
