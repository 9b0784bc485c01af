// The kinds of pattern: literal text, a regular expression or bytes in hex.
// The chosen kind decides the text box's hint, which options apply, and which
// texts may start a search.
#include <QAction>
#include <QLineEdit>

#include "engine/PatternError.h"
#include "ui/forms/Unit1.h"

namespace {

const char* const FieldHint = "Establece el texto a buscar";

}  // namespace

engine::PatternKind TForm1::ChosenKind() const {
    if (Expresinregular1->isChecked()) {
        return engine::PatternKind::Regex;
    }
    if (Bytesenhexadecimal1->isChecked()) {
        return engine::PatternKind::Bytes;
    }
    return engine::PatternKind::Literal;
}

void TForm1::ShowSearchTextHint() {
    QString hint = FieldHint;
    switch (ChosenKind()) {
        case engine::PatternKind::Literal:
            hint += ": texto literal\nEjemplos: hola · año 2024 · C:\\Windows";
            break;
        case engine::PatternKind::Regex:
            hint += ": expresión regular\nEjemplos: colou?r · \\d{4}-\\d{2}-\\d{2} · ^Error:.*$";
            break;
        case engine::PatternKind::Bytes:
            hint +=
                ": bytes en hexadecimal, ?? es cualquier byte\n"
                "Ejemplos: 50 4B 03 04 · 89504E47 · FF D8 ?? E0";
            break;
    }
    Edit1->setToolTip(hint);
}

void TForm1::PatternKindChanged() {
    ShowSearchTextHint();
    // Byte sequences have no letter case, encoding or words.
    const bool text = ChosenKind() != engine::PatternKind::Bytes;
    for (QAction* option : {Ignoramaysculas1, Palabrascompletas1, Todaslascodificaciones1}) {
        option->setEnabled(text && !SearchRunning);
    }
}

bool TForm1::SearchTextIsValid() {
    const QByteArray text = Edit1->text().toUtf8();
    const auto fault = engine::CheckPattern(
        std::string_view(text.constData(), std::size_t(text.size())), SearchOptions());
    if (fault) {
        SetStatus(QString::fromStdString(*fault));
    }
    return !fault;
}
