#pragma once

#include <QString>

// The program's own speech, for a learner who practises by ear ("音声で案内する"). A drill speaks
// every key, so what it says must never fall behind: each text replaces whatever earlier text is
// still being said or waits.
class SpeechOutput
{
public:
    virtual ~SpeechOutput() = default;
    virtual void say(const QString& text) = 0;
    // Whether Japanese can be spoken: empty, or the reason in Japanese with what to install.
    virtual QString check() = 0;
};
