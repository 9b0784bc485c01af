#include "ui/common/UnexpectedError.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>

namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetUnexpectedErrorHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}

void ReportUnexpectedError() noexcept {
    if (Handler()) {
        Handler()();
    } else {
        qCritical("unexpected error in an event handler");
    }
}

bool AskToContinue() {
    QMessageBox box(QMessageBox::Critical, "Error", "¿Desea continuar usando esta aplicación?",
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setObjectName("ConfirmContinue");
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setFocus();
    return box.exec() == QMessageBox::Ok;
}
