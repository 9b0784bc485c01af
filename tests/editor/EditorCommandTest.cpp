// The editor command: how its text splits into words, what each word becomes for a
// file, which command the desktop suggests, and what arguments really reach the editor.

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/QtSystemOnly.h"
#include "ui/editor/CommandWords.h"
#include "ui/editor/DefaultEditor.h"
#include "ui/editor/EditorCommand.h"

using Error = CommandWords::Error;
// Makes the enum known to QVariant, which the `error` column of the splitting table and its QFETCH
// go through.
Q_DECLARE_METATYPE(CommandWords::Error)

namespace {

// A stand-in editor: writes each argument it gets, NUL-terminated, to "<itself>.out".
QByteArray WriteArgvScript(const QByteArray& path) {
    QFile script(QFile::decodeName(path));
    if (!script.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the stand-in editor");
    }
    // The arguments go to a .tmp file that is renamed once complete. ReceivedArguments waits only
    // for the .out name to exist, so without the rename it could read a half-written list.
    script.write(
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" "
        "\"$0.out\"\n");
    // The owner's execute bit lets the script be started by its path. The file closes on return,
    // before the caller starts it; a system may refuse to run a file still open for writing.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The arguments the stand-in editor received (its program name left out), once it ran.
QList<QByteArray> ReceivedArguments(const QByteArray& script) {
    QFile out(QFile::decodeName(script + ".out"));
    // The editor runs detached, so there is no process to wait on and the output file is polled
    // for up to ten seconds. On a timeout the returned text shows up in the failed comparison,
    // where an empty list would look like an editor started without arguments.
    if (!QTest::qWaitFor([&] { return out.exists(); }, 10000) || !out.open(QIODevice::ReadOnly)) {
        return {QByteArray("(the editor never ran)")};
    }
    // Arguments a and b arrive as a, NUL, b, NUL and split into "a", "b" and "". An empty argument
    // between others survives as an empty item.
    QList<QByteArray> arguments = out.readAll().split('\0');
    arguments.removeLast();  // after the last terminator
    return arguments;
}

}  // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data has
// filled in, so a new case is usually just a new row.
class EditorCommandTest final : public QObject {
    Q_OBJECT
  private slots:
    void SplitsAsAShellSplitsWords_data();
    void SplitsAsAShellSplitsWords();
    void PlaceholdersExpandInsideTheirWord_data();
    void PlaceholdersExpandInsideTheirWord();
    void DefaultComesFromTheDesktop_data();
    void DefaultComesFromTheDesktop();
    void WindowsDefaultIsNotepadPlusPlusThenCodeThenNotepad_data();
    void WindowsDefaultIsNotepadPlusPlusThenCodeThenNotepad();
    void PathReachesTheEditorAsOneArgument_data();
    void PathReachesTheEditorAsOneArgument();
    void FailureToStartIsReported_data();
    void FailureToStartIsReported();
};

void EditorCommandTest::SplitsAsAShellSplitsWords_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<Error>("error");
    // The error defaults to None, so only the rows that must fail name one.
    const auto row = [](const char* tag, const QString& command, const QStringList& words,
                        Error error = Error::None) {
        QTest::newRow(tag) << command << words << error;
    };
    row("plain words", "code -g {archivo}:{línea}", {"code", "-g", "{archivo}:{línea}"});
    // Tabs, spaces and line breaks all separate words, and those at either end of the text must
    // not produce empty words.
    row("runs of blanks", " \tkate  -l\n{línea} ", {"kate", "-l", "{línea}"});
    row("nothing", "", {});
    row("only blanks", "  \t ", {});
    row("single quotes keep blanks", "'my editor' x", {"my editor", "x"});
    row("single quotes keep backslashes", R"('a\b' 'c"d')", {R"(a\b)", R"(c"d)"});
    row("double quotes keep blanks", R"("a b" c)", {"a b", "c"});
    // Inside double quotes the backslash disappears before a quote, a backslash or a dollar sign,
    // but stays before any other character: \x remains two characters.
    row("escapes inside double quotes", R"("q\"q \\ \$ \x")", {R"(q"q \ $ \x)"});
    row("backslash keeps a blank", R"(a\ b c)", {"a b", "c"});
    row("backslash keeps a quote", R"(it\'s)", {"it's"});
    // Quotes do not end a word: x, 'y', "z" and \w are adjacent, so they give the single word
    // xyzw. Outside quotes the backslash before w is dropped, unlike inside double quotes.
    row("pieces join into one word", R"(x'y'"z"\w)", {"xyzw"});
    // A pair of quotes starts a word even with nothing inside, so this gives three words, while
    // blanks alone give none.
    row("empty quotes are a word", R"('' "" x)", {"", "", "x"});
    // In the text itself this is a backslash followed by a real line break. Both vanish, outside
    // quotes and inside double quotes, so a and b become ab.
    row("backslash and line break join lines", "a\\\nb \"c\\\nd\"", {"ab", "cd"});
    row("nothing is expanded or run", "$HOME ~ *.c `date` $(id) a;b|c&d >e #f",
        {"$HOME", "~", "*.c", "`date`", "$(id)", "a;b|c&d", ">e", "#f"});
    row("single quote left open", "code 'a b", {}, Error::OpenQuote);
    row("double quote left open", R"(code "a)", {}, Error::OpenQuote);
    // The second quote is escaped and belongs to the word, so the one opened before a is never
    // closed.
    row("escaped quote leaves it open", R"(code "a\")", {}, Error::OpenQuote);
    row("backslash at the end", R"(code a\)", {}, Error::TrailingBackslash);
}

void EditorCommandTest::SplitsAsAShellSplitsWords() {
    QFETCH(QString, command);
    QFETCH(QStringList, words);
    QFETCH(Error, error);
    const CommandWords split = SplitCommandWords(command);
    QCOMPARE(split.error, error);
    // The words are compared only when the split succeeds, which is why failing rows can leave
    // their list empty. A failed split must also have a text to show and make Parse refuse the
    // command, so that no half-read command is ever run.
    if (error == Error::None) {
        QCOMPARE(split.words, words);
        QVERIFY(CommandWordsErrorText(error).isEmpty());
    } else {
        QVERIFY(!CommandWordsErrorText(error).isEmpty());
        QVERIFY(!EditorCommand::Parse(command));
    }
}

void EditorCommandTest::PlaceholdersExpandInsideTheirWord_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QList<QByteArray>>("arguments");
    const QByteArray plain = "/d/a.txt";
    QTest::newRow("file, line and column in one word")
        << "code -g {archivo}:{línea}:{columna}" << plain
        << QList<QByteArray>{"code", "-g", "/d/a.txt:12:5"};
    QTest::newRow("each in its own word")
        << "kate -l {línea} -c {columna} {archivo}" << plain
        << QList<QByteArray>{"kate", "-l", "12", "-c", "5", "/d/a.txt"};
    QTest::newRow("line without its accent")
        << "ed +{linea} {archivo}" << plain << QList<QByteArray>{"ed", "+12", "/d/a.txt"};
    // A command without {archivo} would otherwise never receive the file, so the path is added as
    // a last argument of its own.
    QTest::newRow("no file named: the path comes last")
        << "gedit --new-window" << plain << QList<QByteArray>{"gedit", "--new-window", "/d/a.txt"};
    QTest::newRow("quoted placeholder is the same word")
        << R"(e "{archivo}" '{columna}')" << plain << QList<QByteArray>{"e", "/d/a.txt", "5"};
    QTest::newRow("file twice") << "e {archivo} --log={archivo}.log" << plain
                                << QList<QByteArray>{"e", "/d/a.txt", "--log=/d/a.txt.log"};
    // Only exact placeholders are replaced: in {{línea}} the inner one becomes 12 and the outer
    // braces stay, giving {12}. The unclosed {archivo does not count as naming the file, so the
    // path is still added at the end.
    QTest::newRow("other braces stay")
        << "e {file} {{línea}} {archivo" << plain
        << QList<QByteArray>{"e", "{file}", "{12}", "{archivo", "/d/a.txt"};
    // The path holds quotes, blanks, shell characters and a placeholder, and must come out
    // unchanged as one argument. This fails if the path is put in before the command is split, or
    // if the inserted text is searched for placeholders again.
    const QByteArray tricky = R"(/d/it's "{línea}" $HOME\ `x`;.txt)";
    QTest::newRow("path never read as words or placeholders")
        << "e {archivo}" << tricky << QList<QByteArray>{"e", tricky};
    // The byte F1 followed by o is not valid UTF-8. Paths therefore stay QByteArray throughout; a
    // trip through QString would replace that byte and name another file.
    const QByteArray notUtf8 = "/d/a\xf1o.txt";
    QTest::newRow("path bytes kept")
        << "e -f={archivo}" << notUtf8 << QList<QByteArray>{"e", "-f=" + notUtf8};
    // A command of blanks alone parses successfully and means the desktop's opener, with no
    // arguments. Its text is still returned as typed, blanks included.
    QTest::newRow("desktop opener") << "  " << plain << QList<QByteArray>{};
}

void EditorCommandTest::PlaceholdersExpandInsideTheirWord() {
    QFETCH(QString, command);
    QFETCH(QByteArray, path);
    QFETCH(QList<QByteArray>, arguments);
    const std::optional<EditorCommand> parsed = EditorCommand::Parse(command);
    QVERIFY(parsed);
    QCOMPARE(parsed->Text(), command);
    // An empty expected list also says that the command is the desktop's opener, so the table
    // needs no extra column.
    QCOMPARE(parsed->IsDesktopOpener(), arguments.isEmpty());
    QCOMPARE(parsed->Arguments(path, 12, 5), arguments);
}

void EditorCommandTest::DefaultComesFromTheDesktop_data() {
    QTest::addColumn<QString>("visual");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("command");
    const QStringList many{"gedit", "kate", "code", "mousepad"};
    // The user's own --wait is kept and the placeholders follow it. VISUAL wins here although
    // several editors are installed.
    QTest::newRow("VISUAL known to take a line")
        << "code --wait"
        << "GNOME" << many << "code --wait -g {archivo}:{línea}:{columna}";
    QTest::newRow("VISUAL as a path")
        << "/opt/bin/kate"
        << "" << QStringList{} << "/opt/bin/kate -l {línea} -c {columna} {archivo}";
    QTest::newRow("VISUAL unknown: the file at its end")
        << "'my editor' -x"
        << "" << QStringList{} << "'my editor' -x {archivo}";
    QTest::newRow("VISUAL needing a terminal is passed over")
        << "vim"
        << "KDE" << QStringList{"kate"} << "kate -l {línea} -c {columna} {archivo}";
    QTest::newRow("VISUAL that cannot be split is passed over")
        << "'open"
        << "" << QStringList{"gedit"} << "gedit +{línea} {archivo}";
    // GNOME is the desktop and gedit is installed, yet code is chosen: the desktop's own editor
    // comes only after this group.
    QTest::newRow("an editor installed on purpose first")
        << ""
        << "GNOME" << many << "code -g {archivo}:{línea}:{columna}";
    // The desktop value can be a list separated by colons; GNOME is found as its second entry.
    // Kate is installed too, but gedit wins because it belongs to this desktop.
    QTest::newRow("then the desktop's own")
        << ""
        << "ubuntu:GNOME" << QStringList{"kate", "gedit"} << "gedit +{línea} {archivo}";
    QTest::newRow("desktop names ignore case")
        << ""
        << "xfce" << QStringList{"gedit", "mousepad"}
        << "mousepad --line={línea} --column={columna} {archivo}";
    QTest::newRow("then another desktop's")
        << ""
        << "LXQt" << QStringList{"gedit"} << "gedit +{línea} {archivo}";
    QTest::newRow("no editor: the desktop's opener") << ""
                                                     << "KDE" << QStringList{} << "";
}

void EditorCommandTest::DefaultComesFromTheDesktop() {
    QFETCH(QString, visual);
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QString, command);
    // The environment and the installed programs are passed in as facts, so the result does not
    // depend on the machine running the test. As a set, they also lose the row's order: listing an
    // editor first gives it no preference.
    const QSet<QString> programs(installed.begin(), installed.end());
    const DesktopFacts facts{visual, desktop,
                             [&](const QString& program) { return programs.contains(program); }};
    QCOMPARE(DefaultEditorCommand(facts), command);
    // Holds for the empty default too, since Parse accepts it as the desktop's opener.
    QVERIFY(EditorCommand::Parse(command));
}

void EditorCommandTest::WindowsDefaultIsNotepadPlusPlusThenCodeThenNotepad_data() {
    QTest::addColumn<QString>("visual");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("command");
    QTest::newRow("Notepad++ first") << "" << QStringList{"notepad", "code", "notepad++", "gedit"}
                                     << "notepad++ -n{línea} -c{columna} {archivo}";
    QTest::newRow("then Visual Studio Code")
        << "" << QStringList{"notepad", "code", "kate"} << "code -g {archivo}:{línea}:{columna}";
    // This default names only the file, so the line and column of the match are not passed on.
    QTest::newRow("then Notepad, without a line")
        << "" << QStringList{"notepad", "gedit"} << "notepad {archivo}";
    QTest::newRow("VISUAL still comes first")
        << "subl" << QStringList{"notepad++"} << "subl {archivo}:{línea}:{columna}";
    // gedit is installed but is not considered under the Windows rules, so the result is the empty
    // command.
    QTest::newRow("the desktop's editors are not Windows'") << "" << QStringList{"gedit"} << "";
}

void EditorCommandTest::WindowsDefaultIsNotepadPlusPlusThenCodeThenNotepad() {
    QFETCH(QString, visual);
    QFETCH(QStringList, installed);
    QFETCH(QString, command);
    const QSet<QString> programs(installed.begin(), installed.end());
    // The last value selects the Windows rules at run time, so these rows can be checked on any
    // system. No desktop is given, as the choice must come from VISUAL and the installed programs
    // alone.
    const DesktopFacts facts{visual, QString(),
                             [&](const QString& program) { return programs.contains(program); },
                             true};
    QCOMPARE(DefaultEditorCommand(facts), command);
    QVERIFY(command.isEmpty() || EditorCommand::Parse(command));
}

void EditorCommandTest::PathReachesTheEditorAsOneArgument_data() {
    QTest::addColumn<QByteArray>("fileName");
    // Each is started through QProcess, but for the name that is not UTF-8, which no
    // QString can carry.
    QTest::newRow("spaces and quotes") << QByteArray(R"(it's a "test" file.txt)");
    QTest::newRow("shell characters") << QByteArray(R"($HOME `id` a;b|c & \n*.txt)");
    // The command's own {línea} must become 7 while the same text in the file's name arrives
    // untouched.
    QTest::newRow("placeholders in the name") << QByteArray("{línea} {archivo}.txt");
    QTest::newRow("not UTF-8") << QByteArray("a\xf1o .txt");
}

void EditorCommandTest::PathReachesTheEditorAsOneArgument() {
    QFETCH(QByteArray, fileName);
    TIVOZA_QT_POSIX_ONLY("a shell script stands in for the editor");
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/editor test XXXXXX"));
    // The directory's name contains blanks and so does the script's, so the program's path is
    // tested as well as the file's. The directory is removed when `dir` ends, after the output has
    // been read.
    const QByteArray script = WriteArgvScript(QFile::encodeName(dir.path()) + "/the editor");
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + fileName;

    // The program's own path has a blank and a quote, so it is quoted in the command.
    const QString command = QStringLiteral("'%1' --line={línea} -c\"ol\"={columna} {archivo}")
                                .arg(QFile::decodeName(script));
    const std::optional<EditorCommand> editor = EditorCommand::Parse(command);
    QVERIFY(editor);
    QVERIFY(StartDetached(editor->Arguments(path, 7, 3)));
    // The quotes inside -c"ol"={columna} only join pieces of one word, so with column 3 it arrives
    // as -col=3. The path must match byte for byte, as the last argument.
    QCOMPARE(ReceivedArguments(script), (QList<QByteArray>{"--line=7", "-col=3", path}));
}

void EditorCommandTest::FailureToStartIsReported_data() {
    QTest::addColumn<QByteArray>("fileName");
    // The two names take the two ways of starting a program, one for paths a QString can carry and
    // one for raw bytes. Both must report the same failures.
    QTest::newRow("through QProcess") << QByteArray("a.txt");
    QTest::newRow("bytes as they are") << QByteArray("a\xf1o.txt");
}

void EditorCommandTest::FailureToStartIsReported() {
    QFETCH(QByteArray, fileName);
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    // An empty file that exists but has no execute permission, to tell "cannot be run" apart from
    // "not found".
    QFile notExecutable(dir.filePath(QStringLiteral("plain")));
    QVERIFY(notExecutable.open(QIODevice::WriteOnly));
    notExecutable.close();

    // A bare name is looked up among the installed programs, whereas the next call gives a full
    // path to a file that is not there.
    QVERIFY(!StartDetached({"tivoza-no-such-editor", base + fileName}));
    QVERIFY(!StartDetached({base + "missing", base + fileName}));
    QVERIFY(!StartDetached({base + "plain", base + fileName}));
    // With no arguments there is not even a program name; the call must return false instead of
    // reading a first element.
    QVERIFY(!StartDetached({}));
    // Each failure says why.
    QCOMPARE(EditorFailureText("tivoza-no-such-editor"),
             QStringLiteral("No se pudo abrir el editor tivoza-no-such-editor: "
                            "no se encontró el programa"));
    QCOMPARE(EditorFailureText(base + "missing"), "No se pudo abrir el editor " +
                                                      QFile::decodeName(base) +
                                                      "missing: no se encontró el programa");
    // The file exists, so the text must give a different reason from the two missing programs
    // above.
    QCOMPARE(EditorFailureText(base + "plain"),
             "No se pudo abrir el editor " + QFile::decodeName(base) +
                 "plain: el archivo no es un programa que se pueda ejecutar");
}

// Runs without a graphical application, so the tests need no display.
QTEST_GUILESS_MAIN(EditorCommandTest)
#include "EditorCommandTest.moc"
