#include <gtest/gtest.h>

#include <string>

#include "audio/ZAudioSamples.h"
#include "io/ZMemoryStream.h"
#include "tests/audio/AudioTestUtil.h"

TEST(Mp3Reader, DataWithoutFramesLoadsEmpty) {
    for (const std::string& bytes : {std::string(), std::string(5000, 'x'), std::string(3000, '\xff')}) {
        ZMemoryStream stream;
        audiotest::Fill(stream, bytes);
        ZAudioSamples s;
        s.LoadMP3(stream);
        EXPECT_EQ(s.Length, 0);
        EXPECT_EQ(s.StoredChannels(), 0);
    }
}
