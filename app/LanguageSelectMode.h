#pragma once

// What the language picker chooses a language for.
enum class LanguageSelectMode {
    speak,     // reading the text aloud
    translate, // translating the text
};
