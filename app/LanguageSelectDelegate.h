#pragma once

#include "LanguageSelectMode.h"

#include <QString>

// Told the language the user confirmed in the language picker, with the picker's mode.
class LanguageSelectDelegate {
public:
    virtual void languageSelected(const QString &languageCode, LanguageSelectMode mode) = 0;

protected:
    ~LanguageSelectDelegate() = default;
};
