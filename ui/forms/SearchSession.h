#pragma once
// One search command as the window runs it: the search it hands a plan to,
// and what that search writes into. Rows go to the host's results as the
// workers find them; the session keeps what the window shows of the command
// afterwards: its counts and time, whether the results filled up, the first
// file a regular expression could not search whole, and the places it could
// not read.
//
// Everything here runs on the window's thread, which opens no file: each
// file's size and time come with its rows from the worker that scanned it.

#include <QElapsedTimer>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/Search.h"
#include "search/SearchWindow.h"
#include "ui/forms/SearchSummary.h"
#include "ui/forms/SkippedPlaces.h"

class SearchHost;

class SearchSession final : public search::SearchWindow {
  public:
    explicit SearchSession(SearchHost& host);
    ~SearchSession() override;
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    // A command begins: its counts, clock and places start afresh.
    void Begin();
    // Searches the plan's files with `threads` workers (0: one per core) until
    // the end or a stop (search::StopRequested, set too when the results fill
    // up). The rows the workers hold ahead of the table count in the results'
    // budget meanwhile. Throws what the search throws, its rows kept.
    void Search(search::SearchPlan plan, int threads);

    // What the last command searched for, as its plan carried it.
    const std::string& SearchText() const { return searchText_; }
    // The results could take no more rows during the last command.
    bool ResultsFull() const { return resultsFull_; }
    // The first file the last command could not search whole, if any.
    const std::optional<QByteArray>& PartlySearchedFile() const { return partlySearched_; }
    // The first file where a match may have run on past 64 KiB and was cut.
    const std::optional<QByteArray>& MatchesCutFile() const { return matchesCut_; }
    // The places the last command could not read, in the files' order.
    const std::vector<SkippedPlace>& UnreadPlaces() const { return unreadPlaces_; }
    // How the last command went, for the summary.
    SearchOutcome Outcome(bool stopped) const;

    // search::SearchWindow
    void SetStatusText(const std::string& text) override;
    bool OpenFileBlock(const std::string& path, std::int64_t size,
                       const engine::FileStamp& stamp) override;
    bool AddMatch(std::int64_t position, std::string_view quote, engine::QuoteShape shape,
                  engine::Encoding encoding) override;
    std::size_t AddMatches(std::span<const engine::QuotedMatch> matches,
                           std::string_view quotes) override;
    bool OpenInnerBlock(const std::string& path, const search::Inner& inner, std::int64_t size,
                        const engine::FileStamp& stamp) override;
    void SetMatchPlaces(std::span<const search::TextPlace> places) override;
    void NoteUnreadInside(const std::string& path, const std::vector<std::string>& member,
                          const std::string& reason) override;
    void CountFileFound() override;
    void NoteSkipped(const std::string& path, search::SkipReason reason) override;
    void ProcessMessages() override;

  private:
    SearchHost& host_;
    // The search that runs, while it runs.
    std::unique_ptr<search::Search> search_;
    std::string searchText_;
    // The quotes of this command hold a byte sequence's matches.
    bool byteSequenceQuotes_ = false;
    bool resultsFull_ = false;
    std::optional<QByteArray> partlySearched_;
    std::optional<QByteArray> matchesCut_;
    std::vector<SkippedPlace> unreadPlaces_;
    qint64 matches_ = 0;
    qint64 files_ = 0;
    QElapsedTimer clock_;
};
