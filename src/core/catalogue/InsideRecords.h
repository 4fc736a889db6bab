#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace orvandel {

// Tags and stream properties of a music, photo or video file. Zero and empty
// mean "not known"; nothing here is ever used as a path.
struct MediaDetails {
    QString artist;
    QString album;
    QString title;
    QString genre;
    int track = 0;
    int year = 0;
    std::int64_t durationMs = 0;
    int bitrateKbps = 0;
    QString camera; // make and model, as one text
    QString taken;  // "YYYY-MM-DD HH:MM:SS" as the camera wrote it
    int width = 0;
    int height = 0;
    std::optional<double> latitude;  // degrees, south negative
    std::optional<double> longitude; // degrees, west negative
    QString videoCodec;
    QString audioCodec;

    bool isEmpty() const
    {
        return artist.isEmpty() && album.isEmpty() && title.isEmpty() && genre.isEmpty() && track == 0 && year == 0 &&
               durationMs == 0 && bitrateKbps == 0 && camera.isEmpty() && taken.isEmpty() && width == 0 &&
               height == 0 && !latitude && !longitude && videoCodec.isEmpty() && audioCodec.isEmpty();
    }
};

// What the walk found inside one entry, stored beside its Files row.
struct EntryInside {
    // The row is an archive whose members follow as rows below it.
    bool listedArchive = false;
    // For a member: the FullPath of the archive that holds it directly
    // (a listed archive row stored before it); empty otherwise.
    QString archivePath;
    std::optional<MediaDetails> details;
};

} // namespace orvandel
