/*
 * Keeps the chosen category in one process-wide session, made on first use.
 */
#include "AudioSession.h"

AudioSession &AudioSession::sharedInstance() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(Category category) {
    current = category;
    return true;
}
