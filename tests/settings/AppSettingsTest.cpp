// What the window remembers: every value written comes back, and a file that is broken
// or edited by hand gives each bad value its default alone.

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/settings/AppSettings.h"

// The start of an absolute folder's path: its drive on Windows.
#ifdef _WIN32
#define FOLDER_ROOT "C:"
#else
// An empty root is enough here, since the paths that follow it begin with a slash. It has to stay
// a string literal, because the tests join it to its neighbours at compile time, as in FOLDER_ROOT
// "/tmp".
#define FOLDER_ROOT ""
#endif

namespace {

// Placements are judged against the screens handed in, so the tests pass this fixed one and do not
// depend on the machine's real screens.
const QList<QRect> kOneScreen{QRect(0, 0, 1920, 1080)};

// A scratch settings file, removed with the object.
class ScratchFile {
  public:
    // Gives the path alone and creates nothing: until Write or a Sync puts a file there,
    // AppSettings starts from a missing one.
    QString Path() const { return dir_.filePath(QStringLiteral("tivoza.conf")); }
    // Call it before building the AppSettings that is to read the text. A failed open aborts the
    // run, because going on would test a missing file in place of the broken one.
    void Write(const QByteArray& text) const {
        QFile file(Path());
        if (!file.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the scratch settings");
        }
        // The file is flushed and closed when `file` goes out of scope, so the text is on disk
        // once Write returns.
        file.write(text);
    }

  private:
    // Its destructor deletes the folder and what is in it. Declare the ScratchFile before the
    // AppSettings that uses it, so that the settings are destroyed first.
    QTemporaryDir dir_;
};

// "text:kind" for each past search, newest first.
QStringList Described(const QList<PastSearch>& searches) {
    // As plain strings, text and kind are compared together and a failed QCOMPARE can print the
    // entry that differs.
    QStringList described;
    for (const PastSearch& search : searches) {
        described.append(search.text + ':' + PatternKindName(search.kind));
    }
    return described;
}

// A failing QCOMPARE or QVERIFY returns from this helper only: the running test is marked as
// failed, but its caller goes on with the next line.
void ExpectDefaults(const AppSettings& settings) {
    QCOMPARE(settings.Placement(kOneScreen), std::nullopt);
    QCOMPARE(settings.SplitterSizes(QStringLiteral("main"), 2), QList<int>{});
    // With nothing stored there are still four widths, 0 standing for a column without one;
    // splitter sizes give an empty list instead.
    QCOMPARE(settings.ColumnWidths(), (QList<int>{0, 0, 0, 0}));
    for (SearchOption option :
         {SearchOption::Subfolders, SearchOption::IgnoreCase, SearchOption::WholeWords,
          SearchOption::AllEncodings, SearchOption::SkipBinary, SearchOption::Preview}) {
        QVERIFY(!settings.Option(option));
    }
    // Documents and archives are searched inside until the user says no.
    QVERIFY(settings.Option(SearchOption::Inside));
    QCOMPARE(settings.Pattern(), PatternKind::Literal);
    QCOMPARE(settings.Radius(), 10);
    QVERIFY(settings.ClearsTable());
    QCOMPARE(settings.Filter(), QStringLiteral("Todos"));
    QCOMPARE(settings.TypedMasks(), QStringList{});
    QCOMPARE(settings.Exclusions(), QString());
    QCOMPARE(settings.RecentFolders(), QList<QByteArray>{});
    QCOMPARE(settings.LastFolder(), QByteArray());
    // Nullopt and not an empty text, unlike the last folder and the exclusions above.
    QCOMPARE(settings.EditorCommandText(), std::nullopt);
    QCOMPARE(settings.SearchTexts(), QStringList{});
}

}  // namespace

// QtTest runs the private slots in the order declared, initTestCase before the tests. A slot
// ending in _data fills the table for the test of the same name, which then runs once for each
// row.
class AppSettingsTest final : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void StartsWithDefaults();
    void EveryValueComesBack();
    void RecentListsPutTheNewestFirstOnce();
    void ResetBringsBackTheDefaults();
    void PastSearchesKeepTheirKinds_data();
    void PastSearchesKeepTheirKinds();
    void PastSearchesComeBackWithTheirKinds();
    void BadValuesFallBackOneByOne();
    void PlacementMustBeOnAScreen_data();
    void PlacementMustBeOnAScreen();
    void UnreadableFileGivesDefaults_data();
    void UnreadableFileGivesDefaults();
    void FileCanBeChosenFromTheEnvironment();
};

void AppSettingsTest::initTestCase() {
    // Whatever a test does, the user's own configuration stays out of reach.
    QStandardPaths::setTestModeEnabled(true);
}

void AppSettingsTest::StartsWithDefaults() {
    const ScratchFile scratch;
    const AppSettings settings(scratch.Path());
    ExpectDefaults(settings);
}

// Writes with one object and reads with another: the inner scope destroys the first, so what the
// second returns has come through the file and not from memory.
void AppSettingsTest::EveryValueComesBack() {
    const ScratchFile scratch;
    // The byte F1 followed by "o" is not valid UTF-8, so this folder survives only if it is kept
    // as bytes and never passes through a QString. The comma and quotes also need escaping in an
    // INI file.
    const QByteArray notUtf8Folder = FOLDER_ROOT "/home/ana/a\xf1o, \"viejo\"";
    // Commas, quotes, semicolons, brackets and backslashes all have a meaning in INI files or
    // their lists; the text must come back as one entry, unchanged.
    const QString text = QStringLiteral("línea, \"citada\"; [x]\\y");
    const WindowPlacement placement{QRect(100, 80, 1300, 850), true};
    {
        AppSettings settings(scratch.Path());
        settings.SetPlacement(placement);
        settings.SetSplitterSizes(QStringLiteral("main"), {200, 700});
        settings.SetColumnWidths({300, 90, 600, 80});
        // Three options are set and IgnoreCase is left alone, so that options sharing a key would
        // show below.
        settings.SetOption(SearchOption::Subfolders, true);
        settings.SetOption(SearchOption::SkipBinary, true);
        settings.SetOption(SearchOption::WholeWords, true);
        settings.SetPattern(PatternKind::Bytes);
        settings.SetRadius(37);
        settings.SetClearsTable(false);
        settings.SetFilter(QStringLiteral("*.c;*.h"));
        settings.SetTypedMasks({QStringLiteral("*.c;*.h"), QStringLiteral("*.md")});
        settings.SetExclusions(QStringLiteral(".git;node_modules;build*"));
        settings.AddRecentFolder(FOLDER_ROOT "/tmp");
        settings.AddRecentFolder(notUtf8Folder);
        settings.SetLastFolder(notUtf8Folder);
        settings.SetEditorCommandText(QStringLiteral("'my editor' -l {línea} \"{archivo}\""));
        settings.AddSearchText(QStringLiteral("hola"));
        settings.AddSearchText(text);
        // Confirms that the values reached the file before the second object opens it.
        QCOMPARE(settings.Sync(), QSettings::NoError);
    }
    const AppSettings settings(scratch.Path());
    QCOMPARE(settings.Placement(kOneScreen), placement);
    QCOMPARE(settings.SplitterSizes(QStringLiteral("main"), 2), (QList<int>{200, 700}));
    // Sizes are kept by splitter name: "main" was written, "other" was not and stays empty.
    QCOMPARE(settings.SplitterSizes(QStringLiteral("other"), 2), QList<int>{});
    QCOMPARE(settings.ColumnWidths(), (QList<int>{300, 90, 600, 80}));
    QVERIFY(settings.Option(SearchOption::Subfolders));
    QVERIFY(!settings.Option(SearchOption::IgnoreCase));
    QVERIFY(settings.Option(SearchOption::SkipBinary));
    QVERIFY(settings.Option(SearchOption::WholeWords));
    QCOMPARE(settings.Pattern(), PatternKind::Bytes);
    QCOMPARE(settings.Radius(), 37);
    QVERIFY(!settings.ClearsTable());
    QCOMPARE(settings.Filter(), QStringLiteral("*.c;*.h"));
    QCOMPARE(settings.TypedMasks(), (QStringList{"*.c;*.h", "*.md"}));
    QCOMPARE(settings.Exclusions(), QStringLiteral(".git;node_modules;build*"));
    QCOMPARE(settings.RecentFolders(), (QList<QByteArray>{notUtf8Folder, FOLDER_ROOT "/tmp"}));
    QCOMPARE(settings.LastFolder(), notUtf8Folder);
    QCOMPARE(settings.EditorCommandText(), QStringLiteral("'my editor' -l {línea} \"{archivo}\""));
    QCOMPARE(settings.SearchTexts(), (QStringList{text, "hola"}));

    // Each kind needs a name of its own that leads back to it; two kinds with one name would fail
    // here.
    for (PatternKind kind : {PatternKind::Literal, PatternKind::Regex, PatternKind::Bytes}) {
        QCOMPARE(PatternKindNamed(PatternKindName(kind)), kind);
    }
}

void AppSettingsTest::RecentListsPutTheNewestFirstOnce() {
    const ScratchFile scratch;
    AppSettings settings(scratch.Path());
    // Goes five past the limit on texts, so the oldest must drop out. The numbers expected below
    // hold for limits of 20 texts and 10 folders: 0 to 24 are added, leaving texts 24 to 5 and
    // folders 24 to 15.
    for (int i = 0; i < AppSettings::MaxSearchTexts + 5; ++i) {
        settings.AddSearchText(QString::number(i));
        settings.AddRecentFolder(FOLDER_ROOT "/f/" + QByteArray::number(i));
    }
    // Already in the list, so it moves to the front and pushes nothing out: 20, 24, 23, 22, 21, 19
    // and so on down to 5.
    settings.AddSearchText(QStringLiteral("20"));
    // This empty text and the next one, a single character too long, must be refused; either would
    // otherwise be first in place of "20".
    settings.AddSearchText(QString());
    settings.AddSearchText(QString(AppSettings::MaxRememberedTextLength + 1, u'x'));
    // Refused for not being absolute. The next folder, /f/22, is a repeat and only moves to the
    // front, so /f/15 stays last.
    settings.AddRecentFolder("relative/path");
    settings.AddRecentFolder(FOLDER_ROOT "/f/22");

    const QStringList texts = settings.SearchTexts();
    QCOMPARE(texts.size(), AppSettings::MaxSearchTexts);
    QCOMPARE(texts.first(), QStringLiteral("20"));
    QCOMPARE(texts.count(QStringLiteral("20")), 1);
    QCOMPARE(texts[1], QStringLiteral("24"));
    QCOMPARE(texts.last(), QStringLiteral("5"));

    const QList<QByteArray> folders = settings.RecentFolders();
    QCOMPARE(folders.size(), AppSettings::MaxRecentFolders);
    QCOMPARE(folders.first(), QByteArray(FOLDER_ROOT "/f/22"));
    QCOMPARE(folders.count(FOLDER_ROOT "/f/22"), 1);
    QCOMPARE(folders.last(), QByteArray(FOLDER_ROOT "/f/15"));
}

void AppSettingsTest::ResetBringsBackTheDefaults() {
    const ScratchFile scratch;
    {
        AppSettings settings(scratch.Path());
        settings.SetRadius(20);
        settings.SetOption(SearchOption::Preview, true);
        // Inside is on by default, so it takes a false to move it away from its default, where
        // Preview takes a true.
        settings.SetOption(SearchOption::Inside, false);
        settings.AddSearchText(QStringLiteral("hola"));
        settings.SetEditorCommandText(QString());
        settings.Reset();
        QCOMPARE(settings.Sync(), QSettings::NoError);
        ExpectDefaults(settings);
    }
    // The check above looked at the object that was reset; this one reads the file again, so
    // values left behind on disk would show.
    ExpectDefaults(AppSettings(scratch.Path()));
}

// The kinds are a list beside the texts, by position: a file from before they were
// kept, or one edited by hand, reads its texts as searched as text.
void AppSettingsTest::PastSearchesKeepTheirKinds_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("searches");

    QTest::newRow("written before the kinds")
        << QByteArray("texts=hola, a.b\n") << QStringList{"hola:literal", "a.b:literal"};
    QTest::newRow("a kind for each text")
        << QByteArray("texts=hola, a.b, EF BB\ntextKinds=literal, regex, hex\n")
        << QStringList{"hola:literal", "a.b:regex", "EF BB:hex"};
    // "difuso" names no kind and c has none beside it, so both b and c fall back to literal while
    // a keeps regex.
    QTest::newRow("fewer kinds, an unknown one")
        << QByteArray("texts=a, b, c\ntextKinds=regex, difuso\n")
        << QStringList{"a:regex", "b:literal", "c:literal"};
    QTest::newRow("kinds without texts") << QByteArray("textKinds=regex, hex\n") << QStringList{};
    // The empty text and the second a are dropped. The a that stays has the kind of its first
    // place, regex, and b, fourth in the file, has the fourth kind, hex.
    QTest::newRow("texts left out keep the others' kinds in place")
        << QByteArray("texts=a, , a, b\ntextKinds=regex, hex, literal, hex\n")
        << QStringList{"a:regex", "b:hex"};
}

void AppSettingsTest::PastSearchesKeepTheirKinds() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, searches);
    const ScratchFile scratch;
    // The rows hold keys alone; the section they belong to is put in front here.
    scratch.Write("[search]\n" + file);
    const AppSettings settings(scratch.Path());
    QCOMPARE(Described(settings.PastSearches()), searches);
}

void AppSettingsTest::PastSearchesComeBackWithTheirKinds() {
    const ScratchFile scratch;
    {
        AppSettings settings(scratch.Path());
        settings.AddSearchText(QStringLiteral("a.b"), PatternKind::Regex);
        settings.AddSearchText(QStringLiteral("EF BB"), PatternKind::Bytes);
        settings.AddSearchText(QStringLiteral("hola"));
        // The text alone identifies a past search: adding "EF BB" with another kind replaces the
        // earlier entry and moves it to the front, so three entries remain from four calls.
        settings.AddSearchText(QStringLiteral("EF BB"), PatternKind::Literal);  // now as text
        QCOMPARE(settings.Sync(), QSettings::NoError);
    }
    AppSettings settings(scratch.Path());
    QCOMPARE(Described(settings.PastSearches()),
             (QStringList{"EF BB:literal", "hola:literal", "a.b:regex"}));
    settings.SetPastSearches({{QStringLiteral("x+"), PatternKind::Regex}});
    QCOMPARE(Described(settings.PastSearches()), QStringList{"x+:regex"});
    // Setting texts without kinds makes them literal, even "x+", which was a regex just before.
    settings.SetSearchTexts({QStringLiteral("x+")});
    QCOMPARE(Described(settings.PastSearches()), QStringList{"x+:literal"});
}

// A file edited by hand: each bad value falls back alone, the good ones stand.
void AppSettingsTest::BadValuesFallBackOneByOne() {
    const ScratchFile scratch;
    // The doubled backslashes put a single one in the file, which QSettings reads as the separator
    // inside a key: splitters\main is the key splitters/main.
    scratch.Write(
        "[window]\n"
        "geometry=@Rect(5000 5000 800 600)\n"
        "maximized=true\n"
        "splitters\\main=200, -1\n"
        "splitters\\lists=0, 0\n"
        "splitters\\preview=300, 100, 50\n"
        "splitters\\grid=400, 250\n"
        "[results]\n"
        "columns=250, -40, ancho, 0, 120\n"
        "[options]\n"
        "subfolders=quiz\xc3\xa1\n"
        "ignoreCase=true\n"
        "allEncodings=2\n"
        "[search]\n"
        "pattern=difuso\n"
        "radius=99\n"
        "clear=no\n"
        "texts=hola, , adi\xc3\xb3s, hola\n"
        "[files]\n"
        "filter=\n"
        "typedMasks=*.c, \" \", *.h\n"
        "exclusions=.git\n"
        "[folders]\n"
        "recent\\count=4\n"
        "recent\\0=@ByteArray(" FOLDER_ROOT
        "/ok)\n"
        "recent\\1=@ByteArray(relative)\n"
        "recent\\2=not bytes\n"
        "recent\\3=@ByteArray(" FOLDER_ROOT
        "/ok)\n"
        "last=@ByteArray(relative)\n"
        "[editor]\n"
        "command=code 'unclosed\n");
    const AppSettings settings(scratch.Path());
    // A corner at 5000, 5000 is off the only screen, and the good maximized value does not save
    // the placement.
    QCOMPARE(settings.Placement(kOneScreen), std::nullopt);
    // One bad size drops the whole list: "main" has a negative, "lists" is all zeros and "preview"
    // has three sizes where two are asked for. Only "grid" stands.
    QCOMPARE(settings.SplitterSizes(QStringLiteral("main"), 2), QList<int>{});
    QCOMPARE(settings.SplitterSizes(QStringLiteral("lists"), 2), QList<int>{});
    QCOMPARE(settings.SplitterSizes(QStringLiteral("preview"), 2), QList<int>{});
    QCOMPARE(settings.SplitterSizes(QStringLiteral("grid"), 2), (QList<int>{400, 250}));
    // Widths fall back one by one, unlike splitter sizes: 250 stays, -40 and "ancho" become 0, the
    // 0 stays and the fifth value is left out.
    QCOMPARE(settings.ColumnWidths(), (QList<int>{250, 0, 0, 0}));
    QVERIFY(!settings.Option(SearchOption::Subfolders));
    QVERIFY(settings.Option(SearchOption::IgnoreCase));
    QVERIFY(!settings.Option(SearchOption::AllEncodings));
    QCOMPARE(settings.Pattern(), PatternKind::Literal);
    // 99 gives the default 10 and is not cut down to some nearest allowed radius.
    QCOMPARE(settings.Radius(), 10);
    // "no" is not read as false, so the default, true, stands.
    QVERIFY(settings.ClearsTable());
    // The blank entry goes, and the repeated "hola" keeps its first place.
    QCOMPARE(settings.SearchTexts(), (QStringList{"hola", QStringLiteral("adiós")}));
    QCOMPARE(settings.Filter(), QStringLiteral("Todos"));
    QCOMPARE(settings.TypedMasks(), (QStringList{"*.c", "*.h"}));
    QCOMPARE(settings.Exclusions(), QStringLiteral(".git"));
    // Of the four entries, one is relative, one is not a byte array and one repeats the first,
    // which leaves a single folder.
    QCOMPARE(settings.RecentFolders(), QList<QByteArray>{FOLDER_ROOT "/ok"});
    QCOMPARE(settings.LastFolder(), QByteArray());
    // A command with an unclosed quote counts as none at all.
    QCOMPARE(settings.EditorCommandText(), std::nullopt);
}

// The rows are judged against the two screens set up in the test: 1920 by 1080, and to its right
// 1280 by 960, which ends at x 3200.
void AppSettingsTest::PlacementMustBeOnAScreen_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("kept");
    QTest::newRow("inside") << QRect(100, 100, 800, 600) << true;
    QTest::newRow("the whole screen") << QRect(0, 0, 1920, 1080) << true;
    QTest::newRow("across both screens") << QRect(1800, 100, 800, 600) << true;
    // From x 3000 to the edge at 3200, 200 pixels of the window still show; the sliver row below,
    // at 3180, leaves 20 and is refused.
    QTest::newRow("hanging off the right") << QRect(3000, 100, 800, 600) << true;
    // 80 pixels show above the bottom edge at 1080, against 20 in the refused row that starts at
    // 1060.
    QTest::newRow("hanging off the bottom") << QRect(100, 1000, 800, 600) << true;
    QTest::newRow("on the second screen") << QRect(2000, 200, 800, 600) << true;
    QTest::newRow("only a sliver on the right") << QRect(3180, 100, 800, 600) << false;
    QTest::newRow("top edge above the screen") << QRect(100, -50, 800, 600) << false;
    QTest::newRow("only a sliver at the bottom") << QRect(100, 1060, 800, 600) << false;
    // x 2000 falls on the second screen, which ends at y 960, so a window starting at y 1000 is
    // below it, although the first screen reaches 1080.
    QTest::newRow("between the screens' heights") << QRect(2000, 1000, 400, 300) << false;
    QTest::newRow("off every screen") << QRect(-3000, -3000, 800, 600) << false;
    QTest::newRow("too small") << QRect(100, 100, 50, 600) << false;
    QTest::newRow("negative size") << QRect(100, 100, -800, 600) << false;
}

void AppSettingsTest::PlacementMustBeOnAScreen() {
    QFETCH(QRect, geometry);
    QFETCH(bool, kept);
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 960)};
    const ScratchFile scratch;
    AppSettings settings(scratch.Path());
    // The geometry is set whatever its value; the verdict comes on reading, from the screens
    // passed to Placement, so the same one can be kept or refused as screens change.
    settings.SetPlacement({geometry, false});
    QCOMPARE(settings.Placement(screens).has_value(), kept);
    QCOMPARE(settings.Placement({}), std::nullopt);  // no screen at all
}

void AppSettingsTest::UnreadableFileGivesDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directory");
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("not text") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x00[[=", 13) << false;
    QTest::newRow("a folder where the file goes") << QByteArray() << true;
}

void AppSettingsTest::UnreadableFileGivesDefaults() {
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    const ScratchFile scratch;
    if (directory) {
        // Makes a folder at the settings file's own path, so it can be neither read nor written as
        // a file.
        QVERIFY(QDir().mkpath(scratch.Path()));
    } else {
        scratch.Write(content);
    }
    AppSettings settings(scratch.Path());
    ExpectDefaults(settings);
    settings.SetRadius(20);  // kept for this run, whatever the file
    QCOMPARE(settings.Radius(), 20);
    if (directory) {
        // Nothing can be saved over a folder, and Sync must report that even though the radius set
        // above still reads back.
        QCOMPARE(settings.Sync(), QSettings::AccessError);
    }
}

void AppSettingsTest::FileCanBeChosenFromTheEnvironment() {
    const ScratchFile scratch;
    qputenv(AppSettings::FileVariable, QFile::encodeName(scratch.Path()));
    QCOMPARE(AppSettings::DefaultFile(), scratch.Path());
    // The variable belongs to the whole process, so it has to go before the default path can be
    // checked.
    qunsetenv(AppSettings::FileVariable);
    // In test mode the user's folder is a scratch one too.
    QVERIFY(AppSettings::DefaultFile().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QVERIFY(AppSettings::DefaultFile().endsWith(QStringLiteral("/tivoza/tivoza.conf")));
}

// Runs on a QCoreApplication, without a display; the screens are plain QRect values, which need no
// GUI.
QTEST_GUILESS_MAIN(AppSettingsTest)
#include "AppSettingsTest.moc"
