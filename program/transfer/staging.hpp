#pragma once
// What both read phases do to stage a card: tag an address or phone entry by its position in
// the workspace's tag collections, turn a name's double quotes into apostrophes, and hand a
// card to a kind collection, which writes it into the workspace and adds it to the deck.

#include <cstdint>
#include <optional>
#include <string>

#include "com/create.hpp"
#include "dao/batch.hpp"
#include "tessadeck/replace_all.hpp"
#include "transfer/transfer_session.hpp"

namespace transfer {

// Where a read phase is in its work, for its failure report: the source row being staged
// (empty before the first) and the step being taken. The design's caption and log line say
// only that the read failed at a card; the report's custom message says what failed and why.
struct ReadProgress {
    std::string row;   // "card 12 (Smith,John)", "client 5 (B000005)"
    std::string step;  // "reading the table Cards", "writing the card into the workspace" ...
    // `message` followed by the row and the step: "<message> At card 12 (Smith,John), while
    // writing the card into the workspace.", or "<message> While reading the table Cards."
    std::string report(const std::string& message) const;
};

// Tag positions of the seeded tags: address tags 1 home street, 2 work street, 3 post box,
// 4 head office, 5 other; phone tags 1 home, 2 work, 3 fax, 4 mobile, 5 other.
inline constexpr int kHomeTag = 1;
inline constexpr int kWorkTag = 2;
inline constexpr int kPostBoxOrFaxTag = 3;
inline constexpr int kHeadOfficeOrMobileTag = 4;
inline constexpr int kOtherTag = 5;

// The entry takes the identity and text of the tag at `position` (1-based); a position the
// collection does not hold raises the collection's error.
void tagAddress(const WorkspaceObjects& objects, _clsCAddress& address, int position);
void tagPhone(const WorkspaceObjects& objects, _clsCPhone& phone, int position);
// The text of the phone tag at `position`.
vb::Variant phoneTagText(const WorkspaceObjects& objects, int position);

// Every double quote of `name` made an apostrophe.
inline std::string quotesToApostrophes(const std::string& name) { return tessadeck::ReplaceAll(name, "\"", "'"); }

// New entry objects, created by class id.
com::ComPtr<_clsLyrCard> newCard();
com::ComPtr<_clsCAddress> newAddress();
com::ComPtr<_clsCAddressColl> newAddressColl();
com::ComPtr<_clsCPhone> newPhone();
com::ComPtr<_clsCPhoneColl> newPhoneColl();

// Stages `card` with its entry collections through the kind collection of `kind` ("Tenant",
// "Owner", "Trades" or anything else for "Other"): a new kind object, made in the program-wide
// variable of its kind (globals::CurrentTenant, CurrentOwner, CurrentTrades, CurrentOther),
// wraps the card, the collection's Add writes it and adds it to the deck, and the variable is
// set to nothing. Add's result is not used. Sets the progress step to the workspace write.
void stageCard(const WorkspaceObjects& objects, const std::string& kind, com::ComPtr<_clsLyrCard>& card,
               com::ComPtr<_clsCAddressColl>& addresses, com::ComPtr<_clsCPhoneColl>& phones,
               ReadProgress& progress);

// The workspace statements of one staging loop, held in a few transactions instead of one
// each (dao::StatementBatch on the program's workspace file); the statements themselves, their
// texts and order do not change. Opened before the first card, and only when there is one, so
// an empty source touches no workspace. commit() is called on the loop's end and on a cancel:
// it raises the engine's error (a full disk ...) into the read's failure path. On a failure the
// scope's end commits whatever the cards before it wrote. Either way every card whose staging
// completed is in the file afterwards.
class StagingBatch {
public:
    // Statements per transaction: about a thousand cards. Each commit writes every page the
    // transaction touched to the write-ahead log, and the indexes' upper pages are touched by
    // every card, so fewer, larger transactions write far less (a thousand statements per
    // transaction made the staging loop about 6% slower on a quiet machine and up to a third on
    // a busy one, where the writes wait); the log stays a few megabytes.
    static constexpr std::int32_t kStatementsPerCommit = 20000;

    explicit StagingBatch(std::int64_t rows);
    void commit();

private:
    std::optional<dao::StatementBatch> batch_;
};

}  // namespace transfer
