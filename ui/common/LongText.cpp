/*
 * Cuts long texts to about a given count of UTF-16 units, without parting the halves of a
 * surrogate pair.
 */
#include "ui/common/LongText.h"

namespace {

// `at` moved back by one where it would split a surrogate pair.
qsizetype PairBoundary(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text[at].isLowSurrogate() ? at - 1 : at;
}

}  // namespace

QString LeadingText(const QString& text, qsizetype count) {
    if (text.size() <= count) {
        return text;
    }
    return text.left(text[count].isLowSurrogate() ? count + 1 : count);
}

QString ElidedInMiddle(const QString& text, qsizetype count) {
    if (text.size() <= count) {
        return text;
    }
    const qsizetype head = PairBoundary(text, count / 2);
    // The "…" takes one of the count: for 10, the head has 5 and the tail 4.
    const qsizetype tail = PairBoundary(text, text.size() - (count - count / 2 - 1));
    return text.left(head) + QChar(0x2026) + text.mid(tail);
}
