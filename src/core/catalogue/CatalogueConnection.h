#pragma once

#include "core/catalogue/Catalogue.h"

namespace orvandel {

// The connection under a catalogue, for the catalogue's own pieces (the
// writer, the searches, the side tables, backup, copying disks in) and for
// tests that look at the stored rows themselves. Everything else speaks to
// the catalogue through those pieces, so every statement lives in
// core/catalogue. Valid while the catalogue exists; closed while it is.
class CatalogueConnection {
public:
    static Database& of(Catalogue& catalogue) { return catalogue.m_db; }
    static const Database& of(const Catalogue& catalogue) { return catalogue.m_db; }
};

} // namespace orvandel
