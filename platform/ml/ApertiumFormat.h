#pragma once

#include <QString>

// The engine's stream format for plain text. Its reserved characters are escaped with a backslash;
// "~", which the engine's generator would swallow even when escaped, travels inside a "superblank"
// ("[~]"), which the engine passes through untouched. A NUL, which ends a block in the stream, goes
// as the blank it stands for in the text.
class ApertiumFormat {
public:
    ApertiumFormat() = delete;

    static QString escape(const QString &text);
    // Undoes escape() on the engine's output: escaped characters become plain, superblank
    // brackets go.
    static QString unescape(const QString &stream);

    // A block as the engine's text deformatter makes one: escaped, and closed by a sentence end of
    // its own (".[]"), without which the engine keeps the block's last sentence waiting for more.
    static QString block(const QString &text);
    // The text of a translated block, with that closing sentence end removed.
    static QString text(const QString &translatedBlock);
};
