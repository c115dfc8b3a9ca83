#pragma once

// A live tap: the processes it was made for play at its gain, including the
// playback streams they open later. Destroying it puts every stream it
// changed back as it was.
class AudioTap {
public:
    virtual ~AudioTap() = default;
    // The gain is now `gain`, 0...1.
    virtual void setGain(float gain) = 0;
};
