// The search on several threads: the same rows as one thread, in the same
// order, whatever the number of workers, wherever a large file's pieces
// begin, and wherever a stop falls.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "engine/Engine.h"
#include "engine/PreparedPattern.h"
#include "engine/Scanner.h"
#include "search/Search.h"
#include "search/SearchFile.h"
#include "walk/JoinPath.h"

using namespace std::string_literals;

namespace {

namespace fs = std::filesystem;

using searchtest::RecordingWindow;

constexpr auto Never = std::chrono::steady_clock::duration::max();
constexpr std::int64_t Piece = 4096;  // small pieces: many boundaries in a small file

struct Corpus {
    std::string name;
    search::SearchPlan plan;
    std::string text;
    engine::PatternOptions options;
};

class ParallelSearchTest : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tivoza-parallel-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        search::StopRequested = false;
        search::DispatchInterval = Never;
    }
    void TearDown() override {
        fs::remove_all(dir);
        search::StopRequested = false;
        search::DispatchInterval = std::chrono::milliseconds(15);
    }
    std::string Write(const std::string& relative, const std::string& content) const {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << content;
        return (dir / relative).string();
    }
    std::string Dir(const std::string& relative) const { return (dir / relative).string(); }

    // The corpora of the tests above, and larger ones: many small files, a
    // large file among them, one large file alone, subfolders, the options.
    std::vector<Corpus> Corpora() const;
};

std::vector<std::string> Rows(const search::SearchPlan& plan, const std::string& text,
                              engine::PatternOptions options, search::SearchSettings settings) {
    search::SearchPlan withPattern = plan;
    withPattern.pattern = {.text = text, .options = options};
    RecordingWindow window;
    search::Search(window, std::move(withPattern), settings).AddRemainingFiles();
    return window.RowCalls();
}

// One scan of each file after the other, driving the engine directly: what
// one thread of the search must give.
std::vector<std::string> ScannedOneByOne(const std::string& directory,
                                         const std::vector<std::string>& names,
                                         const std::string& text, engine::PatternOptions options) {
    std::vector<std::string> rows;
    engine::Scanner scanner{engine::PreparedPattern(text, options)};
    std::string quote;
    for (const std::string& name : names) {
        const std::string path = walk::JoinPath(directory, name);
        engine::Scan scan = scanner.OpenFile(path);
        if (!scan) {
            continue;
        }
        scan.ReadBlock();
        bool first = true;
        while (scan.FindFirstChar()) {
            if (!scan.MatchRest()) {
                continue;
            }
            if (first) {
                rows.push_back("block " + path + " " + std::to_string(scan.Size()));
            }
            scan.BuildQuote(scan.MatchPosition(), 10, quote);
            std::string row = "match " + std::to_string(scan.MatchPosition()) + " " + quote;
            if (scan.MatchEncoding() != engine::Encoding::Utf8) {
                row += std::string(" ") + engine::EncodingName(scan.MatchEncoding());
            }
            rows.push_back(row);
            if (first) {
                rows.push_back("found");
                first = false;
            }
        }
        scan.Close();
    }
    return rows;
}

// Text with a match at every place around each piece boundary: at boundary k
// the match starts `k mod (2 * length + 3) - length - 1` bytes from it, so
// that it lies before it, touches it, spans it, starts on it, or after it.
std::string AroundBoundaries(const std::string& match, char filler, int boundaries) {
    const auto length = static_cast<std::int64_t>(match.size());
    std::string text(static_cast<std::size_t>((boundaries + 1) * Piece + 100), filler);
    for (int k = 1; k <= boundaries; ++k) {
        const std::int64_t delta = k % (2 * length + 3) - length - 1;
        text.replace(static_cast<std::size_t>(k * Piece + delta), match.size(), match);
    }
    return text;
}

std::vector<Corpus> ParallelSearchTest::Corpora() const {
    std::vector<Corpus> corpora;
    {
        // Many small files, some without a match, one empty, one gone.
        std::vector<std::string> names;
        for (int i = 0; i < 300; ++i) {
            std::string name = "f";
            name += std::to_string(1000 + i);
            name += ".txt";
            std::string content = i % 7 == 0 ? "" : "x hola y";
            content += std::string(static_cast<std::size_t>(i % 13), 'h') + (i % 3 ? "hola" : "");
            Write("small/" + name, content);
            names.push_back(name);
        }
        names.insert(names.begin() + 150, "gone.txt");
        corpora.push_back(
            {"many small files", {.directory = Dir("small"), .names = names}, "hola", {}});
    }
    {
        // A large file between small ones, and one alone as "Revisa este"
        // searches it: matches at every place around its pieces' boundaries.
        Write("mixed/a.txt", "hola");
        Write("mixed/big.txt", AroundBoundaries("hola", '.', 40));
        Write("mixed/c.txt", "hola hola");
        corpora.push_back({"a large file in a list",
                           {.directory = Dir("mixed"), .names = {"a.txt", "big.txt", "c.txt"}},
                           "hola",
                           {}});
        corpora.push_back(
            {"one large file", {.directory = Dir("mixed"), .names = {"big.txt"}}, "hola", {}});
    }
    {
        // Runs of one letter across boundaries: a scan from a boundary pairs
        // the letters otherwise than one from the file's start, until the
        // run ends and the next pair further in the piece is found by both;
        // the longest run spans several pieces.
        std::string runs(static_cast<std::size_t>(30 * Piece), '.');
        for (int k = 1; k < 20; ++k) {
            const std::int64_t start = k * Piece - 7 + k % 11;
            runs.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(3 + k % 9),
                         static_cast<std::size_t>(3 + k % 9), 'a');
            runs.replace(static_cast<std::size_t>(k * Piece + 1000), 2, "aa");
        }
        runs.replace(static_cast<std::size_t>(21 * Piece - 3),
                     static_cast<std::size_t>(4 * Piece + 1),
                     static_cast<std::size_t>(4 * Piece + 1), 'a');
        Write("runs/aaa.txt", runs);
        corpora.push_back(
            {"runs of a letter", {.directory = Dir("runs"), .names = {"aaa.txt"}}, "aa", {}});
        // A regular expression's matches span pieces whole; where a piece
        // begins inside a run, the bytes before it say that no word begins.
        const engine::PatternOptions regex{.kind = engine::PatternKind::Regex};
        corpora.push_back({"a regular expression over runs across pieces",
                           {.directory = Dir("runs"), .names = {"aaa.txt"}},
                           "a+",
                           regex});
        corpora.push_back({"a regular expression at word edges across pieces",
                           {.directory = Dir("runs"), .names = {"aaa.txt"}},
                           "\\ba{3}",
                           regex});
        // A match that begins after its attempt (\K) where the attempt lies
        // in one piece and the match in the next; line ends then a line
        // start on both sides of a boundary.
        Write("runs/ab.txt", AroundBoundaries("ab", '.', 30));
        corpora.push_back(
            {"\\K across pieces", {.directory = Dir("runs"), .names = {"ab.txt"}}, "a\\Kb", regex});
        Write("runs/lines.txt", AroundBoundaries("\n\n#", '.', 30));
        corpora.push_back({"a line start after a line end across pieces",
                           {.directory = Dir("runs"), .names = {"lines.txt"}},
                           "\\n^",
                           regex});
        Write("runs/abab.txt", AroundBoundaries("abababab", '.', 30));
        corpora.push_back(
            {"overlapping periods", {.directory = Dir("runs"), .names = {"abab.txt"}}, "abab", {}});
    }
    {
        // Forms of three lengths, UTF-16 only at even offsets, other cases.
        const std::string forms[] = {"h\xC3\xA9", "H\xC9", "h\0\xE9\0"s, "\0H\0\xC9"s};
        std::string text(static_cast<std::size_t>(24 * Piece), '.');
        for (int k = 1; k < 22; ++k) {
            const std::string& form = forms[k % 4];
            text.replace(static_cast<std::size_t>(k * Piece - 3 + k % 7), form.size(), form);
        }
        Write("forms/he.txt", text);
        corpora.push_back({"options",
                           {.directory = Dir("forms"), .names = {"he.txt"}},
                           "hé",
                           {.ignoreCase = true, .allEncodings = true}});
        corpora.push_back(
            {"a regular expression in every encoding",
             {.directory = Dir("forms"), .names = {"he.txt"}},
             "h\\w",
             {.ignoreCase = true, .allEncodings = true, .kind = engine::PatternKind::Regex}});
    }
    {
        // Subfolders after the listed files, with a large file deep down.
        Write("tree/top.txt", "hola");
        Write("tree/b/1.txt", "hola");
        Write("tree/a/big.txt", AroundBoundaries("hola", '-', 12));
        Write("tree/a/deep/2.txt", "-hola hola");
        corpora.push_back({"subfolders",
                           {.directory = Dir("tree"),
                            .names = {"top.txt"},
                            .subfolders = true,
                            .sortNames = walk::SortByBytes},
                           "hola",
                           {}});
    }
    return corpora;
}

TEST_F(ParallelSearchTest, AnyNumberOfThreadsGivesTheRowsOfOne) {
    for (const Corpus& corpus : Corpora()) {
        SCOPED_TRACE(corpus.name);
        const auto one =
            Rows(corpus.plan, corpus.text, corpus.options, {.threads = 1, .pieceBytes = Piece});
        if (!corpus.plan.subfolders) {
            std::vector<std::string> scanned = one;
            std::erase_if(scanned,
                          [](const std::string& row) { return row.starts_with("skipped "); });
            EXPECT_EQ(scanned, ScannedOneByOne(corpus.plan.directory, corpus.plan.names,
                                               corpus.text, corpus.options));
        }
        ASSERT_GT(one.size(), 10u);
        for (const int threads : {2, 3, 8}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            EXPECT_EQ(Rows(corpus.plan, corpus.text, corpus.options,
                           {.threads = threads, .pieceBytes = Piece}),
                      one);
        }
    }
}

TEST_F(ParallelSearchTest, PiecesOfEverySizeAroundTheMatches) {
    // The same file in pieces of sizes that put its boundaries everywhere.
    Write("sizes/big.txt", AroundBoundaries("hola", '.', 40) + AroundBoundaries("aaaaaaa", 'a', 3));
    for (const std::string text : {"hola", "aa", "a"}) {
        SCOPED_TRACE(text);
        const search::SearchPlan plan{.directory = Dir("sizes"), .names = {"big.txt"}};
        const auto one = Rows(plan, text, {}, {.threads = 1});
        for (std::int64_t size = Piece - 6; size <= Piece + 6; ++size) {
            EXPECT_EQ(Rows(plan, text, {}, {.threads = 3, .pieceBytes = size}), one) << size;
        }
    }
}

namespace {

// Holds the reads of the worker that opened the file first, the first
// piece's, until the other worker has opened it twice: by its second open it
// has scanned the second piece whole. A deadline keeps a broken search from
// holding the test.
struct FirstPieceHold {
    std::mutex mutex;
    std::condition_variable opened;
    std::thread::id firstOpener;
    int otherOpens = 0;
};
FirstPieceHold Hold;

void CountOpen() {
    const std::lock_guard lock(Hold.mutex);
    if (Hold.firstOpener == std::thread::id{}) {
        Hold.firstOpener = std::this_thread::get_id();
    } else if (std::this_thread::get_id() != Hold.firstOpener) {
        ++Hold.otherOpens;
        Hold.opened.notify_all();
    }
}

void HoldFirstPiece(const engine::ScanHandle&) {
    std::unique_lock lock(Hold.mutex);
    if (std::this_thread::get_id() == Hold.firstOpener) {
        Hold.opened.wait_for(lock, std::chrono::seconds(10), [] { return Hold.otherOpens >= 2; });
    }
}

}  // namespace

// The first piece's last match spans the boundary; the second piece's own
// scan, done first, paired the letters from the boundary on. Its rows up to
// where the first piece's scan met them again are not the file's.
TEST_F(ParallelSearchTest, ALaterPiecesRowsCountOnlyFromWhereTheScansMeet) {
    std::string text(static_cast<std::size_t>(3 * Piece), '.');
    text.replace(static_cast<std::size_t>(Piece - 1), 8, "aaaaaaaa");
    text.replace(static_cast<std::size_t>(Piece + 900), 2, "aa");
    text.replace(static_cast<std::size_t>(2 * Piece + 10), 2, "aa");
    Write("meet/f.txt", text);
    const search::SearchPlan plan{.directory = Dir("meet"), .names = {"f.txt"}};
    const auto one = Rows(plan, "aa", {}, {.threads = 1});
    ASSERT_EQ(one.size(), 2u + 6u);  // four pairs in the run, then two more
    Hold.firstOpener = {};
    Hold.otherOpens = 0;
    engine::OpenGateForTests = &CountOpen;
    engine::ReadGateForTests = &HoldFirstPiece;
    const auto split = Rows(plan, "aa", {}, {.threads = 2, .pieceBytes = Piece});
    engine::ReadGateForTests = nullptr;
    engine::OpenGateForTests = nullptr;
    EXPECT_EQ(split, one);
    const std::lock_guard lock(Hold.mutex);
    EXPECT_GE(Hold.otherOpens, 2);  // the second piece was scanned first
}

TEST_F(ParallelSearchTest, AStopAtAnyPointKeepsAPrefixOfTheRows) {
    const std::vector<Corpus> corpora = Corpora();
    const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const Corpus& corpus : corpora) {
        SCOPED_TRACE(corpus.name);
        search::StopRequested = false;
        const auto whole =
            Rows(corpus.plan, corpus.text, corpus.options, {.threads = 1, .pieceBytes = Piece});
        search::DispatchInterval = std::chrono::steady_clock::duration::zero();
        for (int round = 0; round < 8; ++round) {
            const int threads = 1 + static_cast<int>(random() % 4);
            search::StopRequested = false;
            RecordingWindow window;
            window.stopAfterDispatches = 1 + static_cast<int>(random() % 40);
            search::SearchPlan plan = corpus.plan;
            plan.pattern = {.text = corpus.text, .options = corpus.options};
            search::Search(window, std::move(plan), {.threads = threads, .pieceBytes = Piece})
                .AddRemainingFiles();
            const auto rows = window.RowCalls();
            ASSERT_LE(rows.size(), whole.size());
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), whole.begin()))
                << threads << " threads, stopped at dispatch " << window.stopAfterDispatches;
        }
        search::DispatchInterval = Never;
    }
}

TEST_F(ParallelSearchTest, RowsHeldAheadOfTheLoopStayWithinTheBound) {
    // A dense file: the workers find rows far faster than the window takes
    // them, and wait at the bound.
    Write("dense/a.txt", std::string(1 << 18, 'a'));
    Write("dense/b.txt", std::string(1 << 18, 'a'));
    const search::SearchSettings settings{
        .threads = 3, .heldBytes = 64 << 10, .pieceBytes = 1 << 16};
    RecordingWindow window;
    search::Search search(
        window, {.directory = Dir("dense"), .names = {"a.txt", "b.txt"}, .pattern = {.text = "a"}},
        settings);
    search.AddRemainingFiles();
    EXPECT_EQ(window.RowCalls().size(), 2u * ((1u << 18) + 2));
    const search::Search::Totals totals = search.SearchedSoFar();
    EXPECT_GE(totals.mostHeld, settings.heldBytes);
    EXPECT_LE(totals.mostHeld, search::MostHeldBytes(settings));
    EXPECT_EQ(totals.files, 2);
    EXPECT_EQ(totals.bytes, 2 << 18);
}

}  // namespace
