/*
 * Turns a command line with placeholders into the bytes of a process's arguments, starts it
 * detached, and words the message for a start that failed. Parse splits the text once and keeps
 * the words; Arguments then expands each word for one file and position. StartDetached takes such
 * a list and chooses between Qt's launcher and SpawnDetached. EditorFailureText needs only the
 * program's name and looks it up again by itself.
 */
#include "ui/editor/EditorCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <array>

#include "ui/common/NativeBytes.h"
#include "ui/editor/DetachedSpawn.h"

namespace {

enum class Placeholder { File, Line, Column };

struct PlaceholderName {
    QStringView name;
    Placeholder kind;
};

// Each name ends at its closing brace, so none is the start of another and the order of the table
// does not decide a match.
constexpr std::array<PlaceholderName, 4> kPlaceholders = {{
    {u"{archivo}", Placeholder::File},
    {u"{línea}", Placeholder::Line},
    {u"{linea}", Placeholder::Line},
    {u"{columna}", Placeholder::Column},
}};

// The word with its placeholders replaced; `hasFile` is set when it names the file.
// Only the word is scanned, never what replaced a placeholder.
QByteArray Expand(const QString& word, const QByteArray& path, qint64 line, qint64 column,
                  bool& hasFile) {
    QByteArray out;
    qsizetype literalStart = 0;
    for (qsizetype i = word.indexOf(u'{'); i >= 0; i = word.indexOf(u'{', i)) {
        const PlaceholderName* found = nullptr;
        for (const PlaceholderName& placeholder : kPlaceholders) {
            if (QStringView(word).sliced(i).startsWith(placeholder.name)) {
                found = &placeholder;
                break;
            }
        }
        if (found == nullptr) {
            // literalStart stays behind, so a brace that opens no placeholder is copied later as
            // plain text. In "{{línea}" the first brace is kept and the second one starts the
            // match.
            ++i;
            continue;
        }
        out += NativeBytes(word.sliced(literalStart, i - literalStart));
        switch (found->kind) {
            case Placeholder::File:
                out += path;
                hasFile = true;
                break;
            case Placeholder::Line:
                out += QByteArray::number(line);
                break;
            case Placeholder::Column:
                out += QByteArray::number(column);
                break;
        }
        i += found->name.size();
        literalStart = i;
    }
    out += NativeBytes(word.sliced(literalStart));
    return out;
}

#ifdef Q_OS_UNIX
// Whether each argument comes back as the same bytes through QString, as QProcess
// hands arguments over.
bool SurvivesAsText(const QList<QByteArray>& arguments) {
    for (const QByteArray& argument : arguments) {
        if (NativeBytes(FromNativeBytes(argument)) != argument) {
            return false;
        }
    }
    return true;
}
#endif

}  // namespace

std::optional<EditorCommand> EditorCommand::Parse(const QString& text, CommandWords::Error* error) {
    CommandWords split = SplitCommandWords(text);
    // Written on success too, and before the words are moved out of split.
    if (error != nullptr) {
        *error = split.error;
    }
    if (!split.Ok()) {
        return std::nullopt;
    }
    EditorCommand command;
    command.text_ = text;
    command.words_ = std::move(split.words);
    return command;
}

QList<QByteArray> EditorCommand::Arguments(const QByteArray& path, qint64 line,
                                           qint64 column) const {
    QList<QByteArray> arguments;
    bool hasFile = false;
    for (const QString& word : words_) {
        arguments.append(Expand(word, path, line, column, hasFile));
    }
    // hasFile gathers over all the words, so the path is added only if none named it: "code -g"
    // becomes code, -g, path. The desktop opener has no words and must keep its empty list.
    if (!arguments.isEmpty() && !hasFile) {
        arguments.append(path);
    }
    return arguments;
}

bool StartDetached(const QList<QByteArray>& arguments) {
    // The desktop opener's empty list ends here, before first() is called on it.
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        return false;
    }
#ifdef Q_OS_UNIX
    if (!SurvivesAsText(arguments)) {
        return SpawnDetached(arguments);
    }
#endif
    QStringList rest;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        rest.append(FromNativeBytes(arguments[i]));
    }
    return QProcess::startDetached(FromNativeBytes(arguments.first()), rest);
}

QString EditorFailureText(const QByteArray& program) {
    const QString name = FromNativeBytes(program);
    // Told after the fact, from what the file system shows of the program.
    const QString path = program.contains('/') ? name : QStandardPaths::findExecutable(name);
    const QFileInfo found(path);
    // The order matters: a missing program is told first, then a directory or a file without
    // execute permission, and what is left is a start that failed for another reason.
    const char* why = path.isEmpty() || !found.exists() ? "no se encontró el programa"
                      : !found.isFile() || !found.isExecutable()
                          ? "el archivo no es un programa que se pueda ejecutar"
                          : "no se pudo iniciar";
    return QStringLiteral("No se pudo abrir el editor ") + name + QStringLiteral(": ") +
           QString::fromUtf8(why);
}
