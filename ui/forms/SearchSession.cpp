#include "ui/forms/SearchSession.h"

#include <QCoreApplication>
#include <utility>

#include "search/SearchFile.h"
#include "ui/common/DisplayText.h"
#include "ui/forms/SearchHost.h"
#include "ui/results/ResultsModel.h"

SearchSession::SearchSession(SearchHost& host) : host_(host) {}

SearchSession::~SearchSession() = default;

void SearchSession::Begin() {
    resultsFull_ = false;
    partlySearched_.reset();
    matchesCut_.reset();
    unreadPlaces_.clear();
    matches_ = 0;
    files_ = 0;
    clock_.start();
    host_.ShowProgress(0, 0);
}

void SearchSession::Search(search::SearchPlan plan, int threads) {
    searchText_ = plan.pattern.text;
    byteSequenceQuotes_ = plan.pattern.options.kind == engine::PatternKind::Bytes;
    if (plan.names.empty() && !plan.subfolders) {
        return;
    }
    ResultsModel& results = *host_.Results();
    const search::SearchSettings most{.threads = threads};
    const qint64 setAside = results.SetAside(search::MostHeldBytes(most));
    struct Scope {
        SearchSession& session;
        ResultsModel& results;
        ~Scope() {
            session.search_.reset();
            results.SetAside(0);
        }
    } scope{*this, results};
    search_ = std::make_unique<search::Search>(
        *this, std::move(plan),
        search::SearchSettings{
            .threads = threads,
            .heldBytes = setAside - (search::MostHeldBytes(most) - most.heldBytes)});
    search_->AddRemainingFiles();
}

SearchOutcome SearchSession::Outcome(bool stopped) const {
    return {matches_, files_, clock_.isValid() ? clock_.elapsed() : 0, stopped,
            static_cast<qint64>(unreadPlaces_.size())};
}

void SearchSession::SetStatusText(const std::string& text) {
    host_.SetStatus(PathDisplayText(QByteArray::fromRawData(text.data(), qsizetype(text.size()))));
}

bool SearchSession::OpenFileBlock(const std::string& path, std::int64_t size,
                                  const engine::FileStamp& stamp) {
    resultsFull_ = !host_.Results()->OpenFileBlock(QByteArray::fromStdString(path), size,
                                                   byteSequenceQuotes_, stamp);
    return !resultsFull_;
}

bool SearchSession::AddMatch(std::int64_t position, std::string_view quote,
                             engine::QuoteShape shape, engine::Encoding encoding) {
    resultsFull_ = !host_.Results()->AddMatch(
        position, QByteArray::fromRawData(quote.data(), qsizetype(quote.size())), shape, encoding);
    matches_ += resultsFull_ ? 0 : 1;
    return !resultsFull_;
}

std::size_t SearchSession::AddMatches(std::span<const engine::QuotedMatch> matches,
                                      std::string_view quotes) {
    const qint64 added = host_.Results()->AddMatches(matches, quotes);
    resultsFull_ = added < qint64(matches.size());
    matches_ += added;
    return std::size_t(added);
}

bool SearchSession::OpenInnerBlock(const std::string& path, const search::Inner& inner,
                                   std::int64_t size, const engine::FileStamp& stamp) {
    ResultsModel::Inside inside{.text = inner.text, .pdf = inner.pdf};
    for (const std::string& component : inner.member) {
        inside.member.append(QByteArray::fromStdString(component));
    }
    resultsFull_ = !host_.Results()->OpenInnerBlock(QByteArray::fromStdString(path), inside, size,
                                                    byteSequenceQuotes_, stamp);
    return !resultsFull_;
}

void SearchSession::SetMatchPlaces(std::span<const search::TextPlace> places) {
    ResultsModel& results = *host_.Results();
    const auto count = static_cast<qint64>(places.size());
    for (qint64 i = 0; i < count; ++i) {
        const search::TextPlace& place = places[static_cast<std::size_t>(i)];
        results.SetMatchPlace(count - 1 - i, QString::fromStdString(place.where), place.page);
    }
}

void SearchSession::NoteUnreadInside(const std::string& path,
                                     const std::vector<std::string>& member,
                                     const std::string& reason) {
    unreadPlaces_.push_back({QByteArray::fromStdString(search::InnerPath(path, member)),
                             {search::SkipReason::Kind::Inside, 0},
                             QString::fromStdString(reason)});
}

void SearchSession::CountFileFound() {
    ++files_;
    host_.CountFileFound();
}

void SearchSession::NoteSkipped(const std::string& path, search::SkipReason reason) {
    if (IsUnread(reason)) {
        unreadPlaces_.push_back({QByteArray::fromStdString(path), reason});
        return;
    }
    // The status line names the first file a regular expression could not
    // search whole, and the first whose matches it may have cut.
    std::optional<QByteArray>& first =
        reason.kind == search::SkipReason::Kind::MatchesCut ? matchesCut_ : partlySearched_;
    if (!first) {
        first = QByteArray::fromStdString(path);
    }
}

void SearchSession::ProcessMessages() {
    // Announcing rows costs the grid the same at any table size, so every
    // dispatch shows everything found so far.
    host_.Results()->PublishRows();
    host_.ShowProgress(matches_, files_);
    QCoreApplication::processEvents();
}
