#pragma once

// The rows an offer names: its carrier with contact data, its tariff and its zone, each
// with its notes. The cost report and its printed page show them beside the price.

#include "ratedb/query.h"

#include <QString>

#include <optional>

namespace tarvio {

struct TOfferCarrier {
    QString fName;
    QString fPhone;
    QString fFax;
    QString fEmail;
    QString fInternet;
    QString fNotes;
};

struct TOfferTariff {
    QString fName;
    QString fNotes;
};

struct TOfferZone {
    QString fName;
    QString fLaufzeit;
    QString fNotes;
};

// Each part is missing when its row no longer exists.
struct TOfferParties {
    std::optional<TOfferCarrier> fCarrier;
    std::optional<TOfferTariff> fTariff;
    std::optional<TOfferZone> fZone;
};

// Reads carrier, tariff and zone in this order; database errors propagate.
TOfferParties ReadOfferParties(TQuery &query, qint32 speditionID, qint32 tarifID, qint32 zoneID);

} // namespace tarvio
