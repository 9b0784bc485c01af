#include "ui/editor/DefaultEditor.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <array>

#include "ui/editor/CommandWords.h"

namespace {

// An editor known to take a line, and how: the arguments that follow its program. The
// editors no desktop brings come first.
struct KnownEditor {
    QStringView program;
    QStringView arguments;
    QStringView desktop;  // the desktop whose own editor it is, as XDG_CURRENT_DESKTOP names it
};

constexpr std::array<KnownEditor, 13> kEditors = {{
    {u"code", u"-g {archivo}:{línea}:{columna}", u""},
    {u"codium", u"-g {archivo}:{línea}:{columna}", u""},
    {u"subl", u"{archivo}:{línea}:{columna}", u""},
    {u"geany", u"--line={línea} --column={columna} {archivo}", u""},
    {u"gvim", u"+{línea} {archivo}", u""},
    {u"emacs", u"+{línea}:{columna} {archivo}", u""},
    {u"kate", u"-l {línea} -c {columna} {archivo}", u"KDE"},
    {u"kwrite", u"-l {línea} -c {columna} {archivo}", u"KDE"},
    {u"gnome-text-editor", u"+{línea} {archivo}", u"GNOME"},
    {u"gedit", u"+{línea} {archivo}", u"GNOME"},
    {u"mousepad", u"--line={línea} --column={columna} {archivo}", u"XFCE"},
    {u"pluma", u"+{línea} {archivo}", u"MATE"},
    {u"xed", u"+{línea} {archivo}", u"X-Cinnamon"},
}};

// On Windows: Notepad++ and Visual Studio Code, which take a line, then Notepad, which
// every Windows has and which takes none.
constexpr std::array<KnownEditor, 3> kWindowsEditors = {{
    {u"notepad++", u"-n{línea} -c{columna} {archivo}", u""},
    {u"code", u"-g {archivo}:{línea}:{columna}", u""},
    {u"notepad", u"{archivo}", u""},
}};

// Editors that draw in a terminal: started from a window they would have none.
constexpr std::array<QStringView, 13> kTerminalEditors = {
    u"vi", u"vim",    u"nvim", u"nano", u"pico",  u"micro", u"joe",
    u"ne", u"mcedit", u"ed",   u"hx",   u"helix", u"kak"};

const KnownEditor* Known(QStringView program) {
    for (const KnownEditor& editor : kEditors) {
        if (editor.program == program) {
            return &editor;
        }
    }
    return nullptr;
}

QString CommandOf(const KnownEditor& editor) {
    return editor.program.toString() + u' ' + editor.arguments.toString();
}

// $VISUAL's words with the file, and the line where its program is known to take one;
// empty when it cannot serve.
QString FromVisual(const QString& visual) {
    const CommandWords split = SplitCommandWords(visual);
    if (!split.Ok() || split.words.isEmpty()) {
        return QString();
    }
    const QString program = QFileInfo(split.words.first()).fileName();
    if (std::find(kTerminalEditors.begin(), kTerminalEditors.end(), program) !=
        kTerminalEditors.end()) {
        return QString();
    }
    const KnownEditor* known = Known(program);
    return visual.trimmed() + u' ' +
           (known != nullptr ? known->arguments.toString() : QStringLiteral("{archivo}"));
}

bool IsDesktopOf(const KnownEditor& editor, const QString& desktops) {
    if (editor.desktop.isEmpty()) {
        return false;
    }
    for (QStringView desktop : QStringView(desktops).split(u':')) {
        if (desktop.compare(editor.desktop, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

DesktopFacts DesktopFacts::FromSystem() {
#ifdef _WIN32
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    return {
        qEnvironmentVariable("VISUAL"), qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
        [](const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); },
        windows};
}

QString DefaultEditorCommand(const DesktopFacts& facts) {
    if (const QString visual = FromVisual(facts.visual); !visual.isEmpty()) {
        return visual;
    }
    const auto installed = [&](const KnownEditor& editor) {
        return facts.installed && facts.installed(editor.program.toString());
    };
    if (facts.windows) {
        for (const KnownEditor& editor : kWindowsEditors) {
            if (installed(editor)) {
                return CommandOf(editor);
            }
        }
        return QString();
    }
    // Editors no desktop brings, which someone installed on purpose; then the
    // desktop's own; then the other desktops' editors.
    for (const KnownEditor& editor : kEditors) {
        if (editor.desktop.isEmpty() && installed(editor)) {
            return CommandOf(editor);
        }
    }
    for (const KnownEditor& editor : kEditors) {
        if (IsDesktopOf(editor, facts.desktop) && installed(editor)) {
            return CommandOf(editor);
        }
    }
    for (const KnownEditor& editor : kEditors) {
        if (installed(editor)) {
            return CommandOf(editor);
        }
    }
    return QString();
}
