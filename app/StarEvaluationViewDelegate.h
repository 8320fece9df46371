#pragma once

// Told which star the user tapped: its tag, 0 for the first star to 4 for the fifth.
class StarEvaluationViewDelegate {
public:
    virtual ~StarEvaluationViewDelegate() = default;
    virtual void didSelectRating(int tag) = 0;
};
