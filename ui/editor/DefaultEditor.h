#pragma once
#include <QString>
#include <functional>

// What the desktop tells about editors, gathered once; tests make their own.
struct DesktopFacts {
    QString visual;   // $VISUAL, the user's editor
    QString desktop;  // $XDG_CURRENT_DESKTOP: names separated by ':', such as "ubuntu:GNOME"
    // Whether a program of that name is installed (found in PATH).
    std::function<bool(const QString& program)> installed;
    // Whether the editors are Windows' (Notepad++, Visual Studio Code, Notepad).
    bool windows = false;

    static DesktopFacts FromSystem();
};

// The editor command used until the user sets one, found from the desktop:
// - $VISUAL, with the way its program takes a line where that is known, else with
//   {archivo} at its end; unless its program is an editor that needs a terminal (vi, vim,
//   nano...), which a window cannot give it;
// - else the first installed editor known to take a line: first those no desktop brings,
//   which someone installed on purpose (Visual Studio Code, VSCodium, Sublime Text,
//   Geany, gVim, Emacs), then the current desktop's own editor (Kate, GNOME Text
//   Editor...), then the other desktops' editors;
// - else empty, which stands for the desktop's opener.
// On Windows, after $VISUAL: Notepad++, Visual Studio Code, then Notepad.
QString DefaultEditorCommand(const DesktopFacts& facts);
