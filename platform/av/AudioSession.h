#pragma once

// The process's shared audio session. A desktop mixes every program's sound, so there is nothing
// to configure: setting the category always succeeds and changes nothing.
class AudioSession {
public:
    enum class Category { Ambient, Playback };

    static AudioSession &sharedInstance();

    // Answers whether the category was set (always).
    bool setCategory(Category category);
    Category category() const { return current; }

private:
    AudioSession() = default;
    Category current = Category::Ambient;
};
