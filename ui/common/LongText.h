#pragma once
// Shortened copies of texts too long to show in one line. Laying out a line
// costs time in proportion to its characters, also those that fall outside
// the widget: a path 40,000 folders deep (80,000 characters) takes tens of
// milliseconds at each paint. No visible character is narrower than a pixel,
// so a line of N pixels never shows more than N of them.

#include <QString>

// The first `count` characters of text, or a few more so as not to split a
// surrogate pair; the text itself when it is no longer.
QString LeadingText(const QString& text, qsizetype count);

// Text of more than `count` characters as its start, "…" and its end, about
// `count` characters in all, where a path keeps its file's name.
QString ElidedInMiddle(const QString& text, qsizetype count);
