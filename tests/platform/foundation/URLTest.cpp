#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

namespace {

TEST(URL, SplitsIntoParts)
{
    auto url = plat::URL::URLWithString("HTTPS://user:p%40ss@Example.COM:8443/a/b%20c.mov?x=1&y=2#top");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->user(), "user");
    EXPECT_EQ(url->password(), "p@ss");
    EXPECT_EQ(url->path(), "/a/b c.mov");
    EXPECT_EQ(url->encodedPath(), "/a/b%20c.mov");
    EXPECT_EQ(url->query(), "x=1&y=2");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->lastPathComponent(), "b c.mov");
    EXPECT_EQ(url->pathExtension(), "mov");
}

TEST(URL, RefusesTextThatIsNotAUrl)
{
    EXPECT_FALSE(plat::URL::URLWithString("http://a b/").has_value());
    EXPECT_FALSE(plat::URL::URLWithString("http://host:99999/").has_value());
    EXPECT_FALSE(plat::URL::URLWithString("http://host:8a/").has_value());
    EXPECT_FALSE(plat::URL::URLWithString("http://[::1/").has_value());
    EXPECT_FALSE(plat::URL::URLWithString("http://u%zz@host/").has_value());
}

TEST(URL, FileUrlsEncodeAndDecodeTheirPath)
{
    auto url = plat::URL::fileURLWithPath("/Documents/My movie #1.mov");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.absoluteString(), "file:///Documents/My%20movie%20%231.mov");
    EXPECT_EQ(url.path(), "/Documents/My movie #1.mov");
    EXPECT_EQ(url.URLByAppendingPathComponent("a b").path(), "/Documents/My movie #1.mov/a b");
}

TEST(URL, RelativeFilePathsAreTakenFromTheCurrentFolder)
{
    auto url = plat::URL::fileURLWithPath("audio-1.m4a");
    EXPECT_TRUE(url.host().empty());
    EXPECT_EQ(url.path().front(), '/');
    EXPECT_EQ(url.lastPathComponent(), "audio-1.m4a");
}

TEST(URL, ResolvesReferencesAgainstABase)
{
    // Examples of RFC 3986 section 5.4.
    auto base = *plat::URL::URLWithString("http://a/b/c/d;p?q");
    auto resolve = [&](const char* reference) {
        auto url = plat::URL::URLWithString(reference, base);
        return url ? url->absoluteString() : std::string("(none)");
    };
    EXPECT_EQ(resolve("g"), "http://a/b/c/g");
    EXPECT_EQ(resolve("./g"), "http://a/b/c/g");
    EXPECT_EQ(resolve("g/"), "http://a/b/c/g/");
    EXPECT_EQ(resolve("/g"), "http://a/g");
    EXPECT_EQ(resolve("//g"), "http://g");
    EXPECT_EQ(resolve("?y"), "http://a/b/c/d;p?y");
    EXPECT_EQ(resolve("#s"), "http://a/b/c/d;p?q#s");
    EXPECT_EQ(resolve(""), "http://a/b/c/d;p?q");
    EXPECT_EQ(resolve(".."), "http://a/b/");
    EXPECT_EQ(resolve("../g"), "http://a/b/g");
    EXPECT_EQ(resolve("../../g"), "http://a/g");
    EXPECT_EQ(resolve("../../../g"), "http://a/g");
    EXPECT_EQ(resolve("g;x=1/../y"), "http://a/b/c/y");
    EXPECT_EQ(resolve("https://other/x"), "https://other/x");
}

TEST(URL, AResolvedPathThatStartsWithTwoSlashesNeverBecomesAHost)
{
    // Without an authority, "//" at the start of the path must stay path.
    auto base = *plat::URL::URLWithString("http://a/b/c/d;p?q");
    auto absolute = plat::URL::URLWithString("mailto:/.//h:99999", base);
    ASSERT_TRUE(absolute.has_value());
    EXPECT_FALSE(absolute->hasAuthority());
    EXPECT_EQ(absolute->host(), "");
    EXPECT_EQ(absolute->absoluteString(), "mailto:/.//h:99999");

    auto noAuthority = *plat::URL::URLWithString("mailto:a");
    auto relative = plat::URL::URLWithString("/.//evil.example/x", noAuthority);
    ASSERT_TRUE(relative.has_value());
    EXPECT_FALSE(relative->hasAuthority());
    EXPECT_EQ(relative->host(), "");
    EXPECT_EQ(relative->absoluteString(), "mailto:/.//evil.example/x");
}

TEST(URL, PercentCodingRoundTripsAndRefusesBadEscapes)
{
    std::string text = "a b/ü?&=%";
    EXPECT_EQ(plat::percentEncode(text), "a%20b%2F%C3%BC%3F%26%3D%25");
    EXPECT_EQ(plat::percentDecode(plat::percentEncode(text)), text);
    EXPECT_EQ(plat::percentEncode("a/b", "/"), "a/b");
    EXPECT_FALSE(plat::percentDecode("%").has_value());
    EXPECT_FALSE(plat::percentDecode("%4").has_value());
    EXPECT_FALSE(plat::percentDecode("%G0").has_value());
    EXPECT_EQ(plat::percentDecode("%41%62"), "Ab");
}

}  // namespace
