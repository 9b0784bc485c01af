#include "ui/preview/InsideCopier.h"

#include "ui/preview/InsideCopies.h"

InsideCopier::InsideCopier(QObject* parent) : QObject(parent) {
    // A stopped copy may still be ending while the next one begins.
    pool_.setMaxThreadCount(2);
}

InsideCopier::~InsideCopier() {
    Cancel();
    pool_.waitForDone();
}

quint64 InsideCopier::Request(const QByteArray& path, const QList<QByteArray>& member, bool text) {
    Cancel();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    ticket_ = ++lastTicket_;
    // The task outlives no copier: the destructor waits for it, so `this`
    // is alive when the answer is queued.
    pool_.start([this, stop = stop_, ticket = ticket_, path, member, text] {
        QString failure;
        const QByteArray copy =
            InsideCopies::Program().CopyOf(path, member, text, failure, stop.get());
        QMetaObject::invokeMethod(
            this, [this, ticket, copy, failure] { Answer(ticket, copy, failure); },
            Qt::QueuedConnection);
    });
    return ticket_;
}

void InsideCopier::Cancel() {
    if (stop_) {
        stop_->store(true);
        stop_.reset();
    }
    ticket_ = 0;
}

void InsideCopier::Answer(quint64 ticket, const QByteArray& copy, const QString& failure) {
    if (ticket == 0 || ticket != ticket_) {
        return;  // cancelled, or overtaken by a newer request
    }
    ticket_ = 0;
    stop_.reset();
    if (copy.isEmpty()) {
        emit Failed(ticket, failure);
    } else {
        emit Made(ticket, copy);
    }
}
