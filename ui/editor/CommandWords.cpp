/*
 * Splits a command line in one pass from left to right, gathering a word until a blank or the end
 * closes it. Quoted stretches are consumed whole and add to the word at hand, so a"b c"d is the
 * single word ab cd. An error stops the pass at once; the result then holds the words finished
 * before it, along with the error.
 */
#include "ui/editor/CommandWords.h"

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Characters a backslash escapes inside double quotes; before any other, the backslash
// stays.
bool EscapableInDoubleQuotes(QChar c) {
    return c == u'"' || c == u'\\' || c == u'$' || c == u'`' || c == u'\n';
}

}  // namespace

CommandWords SplitCommandWords(const QString& command) {
    CommandWords result;
    QString word;
    bool inWord = false;  // a word has begun, perhaps as an empty pair of quotes
    const qsizetype n = command.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = command[i];
        if (IsBlank(c)) {
            // Runs of blanks, and blanks at either end, make no empty words.
            if (inWord) {
                result.words.append(word);
                word.clear();
                inWord = false;
            }
        } else if (c == u'\\') {
            if (i + 1 == n) {
                result.error = CommandWords::Error::TrailingBackslash;
                return result;
            }
            // For a joined line inWord stays as it was, so a join between two blanks begins no
            // word.
            if (command[++i] != u'\n') {  // a backslash and a line break join the lines
                word.append(command[i]);
                inWord = true;
            }
        } else if (c == u'\'') {
            const qsizetype close = command.indexOf(u'\'', i + 1);
            if (close < 0) {
                result.error = CommandWords::Error::OpenQuote;
                return result;
            }
            word.append(QStringView(command).sliced(i + 1, close - i - 1));
            // Set even when nothing stands between the quotes: '' gives an empty word.
            inWord = true;
            // The loop's own ++i then steps past the closing quote.
            i = close;
        } else if (c == u'"') {
            inWord = true;
            for (++i;; ++i) {
                if (i >= n) {
                    result.error = CommandWords::Error::OpenQuote;
                    return result;
                }
                if (command[i] == u'"') {
                    break;
                }
                // The escaped character is taken in this same turn, so an escaped quote is not
                // seen by the test for the closing one: "a\"b" gives a"b, while "a\b" keeps its
                // backslash.
                if (command[i] == u'\\' && i + 1 < n && EscapableInDoubleQuotes(command[i + 1])) {
                    ++i;
                    if (command[i] == u'\n') {
                        continue;
                    }
                }
                word.append(command[i]);
            }
        } else {
            word.append(c);
            inWord = true;
        }
    }
    // The end of the text closes the last word as a blank would.
    if (inWord) {
        result.words.append(word);
    }
    return result;
}

QString CommandWordsErrorText(CommandWords::Error error) {
    switch (error) {
        case CommandWords::Error::OpenQuote:
            return QStringLiteral("Falta cerrar una comilla.");
        case CommandWords::Error::TrailingBackslash:
            return QStringLiteral("El comando termina en una barra invertida.");
        case CommandWords::Error::None:
            break;
    }
    return QString();
}
