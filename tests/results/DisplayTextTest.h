/*
 * Declares the test slots; Qt Test runs a slot ending in _data first, to supply its namesake's
 * rows.
 */
#pragma once

#include <QObject>

class DisplayTextTest final : public QObject {
    Q_OBJECT
  private slots:
    void quoteText_data();
    void quoteText();
    void pathText_data();
    void pathText();
    void longTextIsCutBetweenCharacters_data();
    void longTextIsCutBetweenCharacters();
    void byteMatchText_data();
    void byteMatchText();
    void countsGroupDigitsAsTheLocaleDoes();
};
