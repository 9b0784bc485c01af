/*
 * Keeps one handler for the whole process and the text of the failure being reported. A caught
 * exception becomes a line of text, which is stored just while the handler runs; the handler takes
 * no arguments and reads it through ReportedFailureText.
 */
#include "ui/common/UnexpectedError.h"

#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>
#include <exception>

namespace {

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

// Set only while the handler runs; reports do not nest, a modal question's
// own failures reporting after it returns.
QString& Reported() {
    static QString text;
    return text;
}

}  // namespace

void SetUnexpectedErrorHandler(std::function<void()> handler) {
    Handler() = std::move(handler);
}

QString CurrentFailureText() noexcept {
    try {
        // Rethrows the exception in hand to learn its type; with none being handled, this ends the
        // program.
        throw;
    } catch (const std::exception& failure) {
        // simplified() turns line breaks into blanks, which keeps the report on one line.
        return "Error inesperado: " + QString::fromLocal8Bit(failure.what()).simplified();
    } catch (...) {
        return "Error inesperado.";
    }
}

// Being noexcept, this ends the program if the handler lets an exception out.
void ReportUnexpectedError(const QString& whatHappened) noexcept {
    Reported() = whatHappened;
    if (Handler()) {
        Handler()();
    } else {
        qCritical("unexpected error in an event handler: %s", qUtf8Printable(whatHappened));
    }
    Reported().clear();
}

QString ReportedFailureText() {
    return Reported();
}

bool AskToContinue(const QString& whatHappened) {
    const QString question = "¿Desea continuar usando esta aplicación?";
    QMessageBox box(QMessageBox::Critical, "Error",
                    whatHappened.isEmpty() ? question : whatHappened + '\n' + question,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setObjectName("ConfirmContinue");
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setFocus();
    return box.exec() == QMessageBox::Ok;
}
