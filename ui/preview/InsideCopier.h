#pragma once
// Makes the copies that rows inside files need (InsideCopies) on a worker
// thread: reading an archive up to a member, or extracting a document's text,
// may take seconds, and the window's thread must answer meanwhile. One
// request counts at a time: a newer request, Cancel, or the copier's end
// stops the one before, whose answer never comes. Answers arrive as queued
// signals on the copier's thread.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

class InsideCopier final : public QObject {
    Q_OBJECT
  public:
    explicit InsideCopier(QObject* parent = nullptr);
    // Stops the copy under way and waits for its thread: an archive's read
    // ends within a block, a document's extraction within its time limit.
    ~InsideCopier() override;
    InsideCopier(const InsideCopier&) = delete;
    InsideCopier& operator=(const InsideCopier&) = delete;

    // Copies the member (or, with `text`, the document's text) of the file
    // at `path`, cancelling the request before; answers with Made or Failed
    // under the returned ticket.
    quint64 Request(const QByteArray& path, const QList<QByteArray>& member, bool text);
    // Stops the request under way; its answer never comes.
    void Cancel();
    // Whether a request waits for its answer.
    bool Busy() const { return ticket_ != 0; }
    // Blocks until no copy runs on the worker threads, stopped ones
    // included: any answer they give is then queued for this object.
    void WaitForWorkers() { pool_.waitForDone(); }

  signals:
    void Made(quint64 ticket, const QByteArray& copy);
    void Failed(quint64 ticket, const QString& failure);

  private:
    void Answer(quint64 ticket, const QByteArray& copy, const QString& failure);

    QThreadPool pool_;
    std::shared_ptr<std::atomic<bool>> stop_;
    quint64 ticket_ = 0;  // of the request that counts; 0 when none
    quint64 lastTicket_ = 0;
};
