#pragma once

#include <QByteArray>
#include <QString>

// The maker's square feed as the simulator serves it: pictures drawn with Qt
// (carousel banners, category tiles, hot photos and their full pictures) and a
// short video (made with ffmpeg when it is there) written under folder, and the
// feed JSON whose addresses are baseUrl followed by the files' paths relative
// to root. Existing files are kept.
namespace SimCommunityFeed {
QByteArray write(const QString &root, const QString &folder, const QString &baseUrl);
// The counts the feed has.
constexpr int kCarouselItems = 3;
constexpr int kCategories = 4;
constexpr int kHotPhotos = 6;
} // namespace SimCommunityFeed
