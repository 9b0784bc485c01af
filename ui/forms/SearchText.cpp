#include "ui/forms/SearchText.h"

#include <QByteArray>
#include <QTextBoundaryFinder>
#include <string_view>

#include "engine/PatternError.h"

QString SearchTextHint(engine::PatternKind kind) {
    QString hint = "Establece el texto a buscar";
    switch (kind) {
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
    return hint;
}

qsizetype CharacterCount(const QString& text) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (characters.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

std::optional<QString> SearchTextFault(const QString& text, const engine::PatternOptions& options) {
    const QByteArray bytes = text.toUtf8();
    const auto fault = engine::CheckPattern(
        std::string_view(bytes.constData(), std::size_t(bytes.size())), options);
    if (!fault) {
        return std::nullopt;
    }
    return QString::fromStdString(*fault);
}
