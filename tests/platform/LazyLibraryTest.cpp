/*
 * Opens shared libraries at run time and calls functions through the pointers found there. The
 * first test drives LazyLibrary by hand: open, resolve a name into a typed pointer, call it, and
 * read the error text after a failure. The second takes the ready-made table from
 * FFmpegLibrary::get() and calls two of its entries.
 */
#include "LazyLibrary.h"
#include "FFmpegLibrary.h"

#include <gtest/gtest.h>

namespace {

using ZlibVersion = const char *(*)();

TEST(LazyLibrary, OpensAndResolvesOrSaysWhyNot)
{
    {
        LazyLibrary zlib({{QStringLiteral("z"), 1}});
        ASSERT_TRUE(zlib.open()) << zlib.error().toStdString();
        ZlibVersion version = nullptr;
        ASSERT_TRUE(zlib.resolve("zlibVersion", version));
        // Only the first two characters are compared, so a newer minor release of zlib still
        // passes.
        EXPECT_EQ(QByteArray(version()).left(2), QByteArray("1."));
        ZlibVersion missing = nullptr;
        EXPECT_FALSE(zlib.resolve("zlibNoSuchFunction", missing));
        EXPECT_EQ(missing, nullptr);
        EXPECT_TRUE(zlib.error().contains(QStringLiteral("zlibNoSuchFunction"))) << zlib.error().toStdString();
    }
    {
        // A library that is not there stops the open at once, named in the error.
        LazyLibrary absent({{QStringLiteral("z"), 1}, {QStringLiteral("zorvik-no-such-library"), 3}});
        EXPECT_FALSE(absent.open());
        EXPECT_TRUE(absent.error().contains(QStringLiteral("zorvik-no-such-library"))) << absent.error().toStdString();
        ZlibVersion version = nullptr;
        // "z" stands first in the list, so it was already open when the second name failed.
        EXPECT_TRUE(absent.resolve("zlibVersion", version)) << "what did open stays usable";
    }
}

TEST(LazyLibrary, FFmpegTableIsCompleteAndWorks)
{
    const FFmpegLibrary *ff = FFmpegLibrary::get();
    ASSERT_NE(ff, nullptr) << FFmpegLibrary::error().toStdString();
    EXPECT_TRUE(FFmpegLibrary::isLoaded());
    EXPECT_TRUE(FFmpegLibrary::error().isEmpty());
    EXPECT_NE(ff->avcodec_find_decoder(AV_CODEC_ID_H264), nullptr);
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // av_strerror returns 0 only when it knows the code.
    EXPECT_EQ(ff->av_strerror(AVERROR_EOF, text, sizeof text), 0);
    EXPECT_STREQ(text, "End of file");
}

} // namespace
