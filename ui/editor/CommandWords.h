#pragma once
#include <QString>
#include <QStringList>

// A command line split into words the way a POSIX shell splits them, and nothing more:
// blanks (spaces, tabs, line breaks) separate words; single quotes keep everything up to
// the next single quote; double quotes keep everything up to the next unescaped double
// quote, where a backslash escapes only '"', '\', '$', '`' and a line break; a backslash
// outside quotes keeps the next character ("\ " is a blank inside a word), and a
// backslash before a line break joins the lines. Nothing is expanded or run: '$', '`',
// '~', '*', '#', ';', '|', '&', '<' and '>' are characters like any other.
struct CommandWords {
    enum class Error {
        None,
        OpenQuote,          // a quote that is never closed
        TrailingBackslash,  // a backslash with nothing after it
    };
    QStringList words;
    Error error = Error::None;

    bool Ok() const { return error == Error::None; }
};

CommandWords SplitCommandWords(const QString& command);

// What went wrong, in the program's words; empty for Error::None.
QString CommandWordsErrorText(CommandWords::Error error);
