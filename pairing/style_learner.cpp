#include "pairing/style_learner.h"

#include "wos/address_form.h"
#include "wos/affiliation_linker.h"
#include "wos/author_list.h"

#include <algorithm>
#include <optional>

namespace ruvuvov1::WosStyle {

void Learner::Tally::Add(TextView value, int more) {
    // Real files spell a name a few ways; past that many, a new spelling is not counted (a file made to be slow).
    constexpr std::size_t kMostSpellings = 32;
    for (auto& [text, count] : counts)
        if (text == value) return void(count += more);
    if (counts.size() < kMostSpellings) counts.emplace_back(Text(value), more);
}

void Learner::Merge(Learner&& other) {
    if (names_.empty() && spellings_.empty() && c3_.empty() && eiToWos_.empty() && withAddresses_ == 0) {  // the first: taken whole
        *this = std::move(other);
        return;
    }
    withAddresses_ += other.withAddresses_;
    withC3_ += other.withC3_;
    auto merge = [](TextMap<Tally>& into, TextMap<Tally>& from) {
        for (auto& [key, tally] : from) {
            auto [at, fresh] = into.try_emplace(key);
            if (fresh) at->second = std::move(tally);
            else
                for (const auto& [value, count] : tally.counts) at->second.Add(value, count);
        }
    };
    merge(names_, other.names_);
    merge(spellings_, other.spellings_);
    merge(c3_, other.c3_);
    merge(eiToWos_, other.eiToWos_);
}

int Learner::Tally::WinnerCount() const {
    int best = 0;
    for (const auto& entry : counts) best = std::max(best, entry.second);
    return best;
}

const Text* Learner::Tally::Winner() const {
    const std::pair<Text, int>* best = nullptr;
    for (const auto& entry : counts)
        if (!best || entry.second > best->second) best = &entry;
    return best ? &best->first : nullptr;
}

void Learner::NotePaper(const WosReference::Paper& paper) {
    if (paper.au.size() == paper.af.size()) {
        Text both;
        KeyRoom room;
        for (std::size_t i = 0; i < paper.af.size(); ++i) {
            both.assign(paper.af[i]).append(1, u'\x1F').append(paper.au[i]);
            // Most names come again, in other papers: their key is made in the room, and only a new one is kept.
            TextView key = NameKeyIn(paper.af[i], room);
            auto it = names_.find(key);
            if (it == names_.end()) it = names_.emplace(Text(key), Tally{}).first;
            it->second.Add(both);
        }
    }
    withAddresses_ += !paper.addresses.empty();
    withC3_ += !paper.addresses.empty() && !paper.c3.empty();
    // Each organisation's spelling, and its C3 name: the one of the same key, else the one in the same place.
    std::vector<Text> keys, names;  // the organisations' keys (a generic one's with its place), and without
    for (const WosReference::Address& address : paper.addresses) {
        TextView first = FirstPart(address.text);
        Text key = OrganisationKey(first, address.text);
        if (key.empty()) continue;
        spellings_[key].Add(first);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(std::move(key));
            names.push_back(OrganisationKey(first));
        }
    }
    std::vector<bool> named(paper.c3.size(), false), linked(keys.size(), false);
    std::vector<Text> c3Keys;
    for (const Text& name : paper.c3) c3Keys.push_back(OrganisationKey(name));
    for (std::size_t k = 0; k < keys.size(); ++k)
        for (std::size_t c = 0; c < paper.c3.size(); ++c)
            if (!named[c] && c3Keys[c] == names[k]) {
                c3_[keys[k]].Add(paper.c3[c]);
                named[c] = linked[k] = true;
                break;
            }
    std::vector<std::size_t> restKeys, restNames;
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (!linked[k]) restKeys.push_back(k);
    for (std::size_t c = 0; c < paper.c3.size(); ++c)
        if (!named[c]) restNames.push_back(c);
    if (restKeys.size() == restNames.size())
        for (std::size_t i = 0; i < restKeys.size(); ++i) c3_[keys[restKeys[i]]].Add(paper.c3[restNames[i]]);
}

Learner::PairVotes Learner::VotesOf(TextView authors, TextView affiliations, const WosReference::Paper& paper) {
    PairVotes votes;
    if (affiliations.empty() || paper.addresses.empty()) return votes;
    // The organisations of each affiliation number, and of each WOS author,
    // found once, in the order the record and the paper give them: a few
    // dozen each, looked through rather than hashed.
    // An EI organisation's key: a generic name's with its place, as its address is written in WOS form.
    std::vector<std::pair<long long, Text>> eiByNumber;
    AffiliationLinker::ForEachAffiliation(affiliations, [&](const AffiliationLinker::Affiliation& a) {
        AddressForm::ForEachAddress(a.text, [&](TextView address) {
            if (std::optional<TextView> name = AddressForm::OrganisationOf(address))
                eiByNumber.emplace_back(a.number, IsGenericName(*name) ? OrganisationKey(*name, AddressForm::Wos(address))
                                                                       : OrganisationKey(*name));
        });
        return true;
    });
    std::vector<Text> wosAll;                                // each address's organisation key
    std::vector<std::vector<Text>> wosParts;                 // the keys of each address's other parts
    std::vector<std::pair<Text, std::size_t>> wosByName;     // a bracketed name's key, and its address
    for (const WosReference::Address& address : paper.addresses) {
        for (TextView name : address.authors) wosByName.emplace_back(NameKey(name), wosAll.size());
        wosAll.push_back(OrganisationKey(FirstPart(address.text), address.text));
        std::vector<Text>& parts = wosParts.emplace_back();
        for (std::size_t from = FirstPart(address.text).size() + 1; from < address.text.size();) {
            std::size_t end = std::min(address.text.find(u',', from), address.text.size());
            if (Text key = OrganisationKey(TrimSpaces(address.text.substr(from, end - from))); !key.empty())
                parts.push_back(std::move(key));
            from = end + 1;
        }
    }
    std::vector<const Text*> ei;
    std::vector<std::size_t> wos;  // addresses, in wosAll
    auto vote = [&] {
        for (const Text* key : ei)
            if (std::find_if(wos.begin(), wos.end(), [&](std::size_t w) { return wosAll[w] == *key; }) != wos.end())
                votes.organisations.emplace_back(*key, *key);
        // One organisation on each side: the same, unless the WOS address names the EI one as another of its parts.
        if (ei.size() == 1 && wos.size() == 1 && *ei[0] != wosAll[wos[0]]) {
            const std::vector<Text>& parts = wosParts[wos[0]];
            if (std::find(parts.begin(), parts.end(), *ei[0]) == parts.end())
                votes.organisations.emplace_back(*ei[0], wosAll[wos[0]]);
        }
    };
    // Files without names in brackets: a paper of one address, beside a record of one organisation.
    if (wosByName.empty()) {
        for (const auto& [number, key] : eiByNumber) ei.push_back(&key);
        for (std::size_t w = 0; w < wosAll.size(); ++w) wos.push_back(w);
        vote();
        return votes;
    }
    // The WOS organisations of a name's key, in the paper's order; false where it names none.
    auto wosOf = [&](TextView key) {
        wos.clear();
        for (const auto& [name, address] : wosByName)
            if (name == key) wos.push_back(address);
        return !wos.empty();
    };
    // A name is found under its full key or under its initials' one, which
    // both begin with its family name: a name of none of the WOS names'
    // family names is neither, and its initials are not worked out.
    auto surnameOf = [](TextView key) { return key.substr(0, key.find(u',')); };
    for (const AuthorList::Carried& carried : AuthorList::CarriedNumbers(authors)) {
        ei.clear();
        for (const auto& [number, key] : eiByNumber)
            if (number == carried.number) ei.push_back(&key);
        if (ei.empty()) continue;
        TextView name = carried.NameIn(authors);
        Text key = NameKey(name);
        if (std::none_of(wosByName.begin(), wosByName.end(),
                         [&](const auto& w) { return surnameOf(w.first) == surnameOf(key); }))
            continue;
        if (wosOf(key) || wosOf(NameKey(ShortName(name)))) vote();
    }
    return votes;
}

void Learner::Keep(const PairVotes& votes) {
    for (const auto& [ei, wos] : votes.organisations) eiToWos_[ei].Add(wos);
}

Style Learner::Finish() const {
    Style style;
    for (const auto& [key, tally] : names_) {
        const Text& both = *tally.Winner();
        std::size_t cut = both.find(u'\x1F');
        style.names.emplace(key, Name{both.substr(0, cut), both.substr(cut + 1)});
    }
    auto organisation = [&](const Text& wosKey) {
        Organisation found;
        if (auto it = spellings_.find(wosKey); it != spellings_.end()) found.spelling = *it->second.Winner();
        if (auto it = c3_.find(wosKey); it != c3_.end()) found.c3 = *it->second.Winner();
        return found;
    };
    for (const auto& [key, tally] : spellings_) style.organisations.emplace(key, organisation(key));
    // A vote moves an organisation the WOS files do not spell themselves, where several pairs agree.
    constexpr int kSeveralPairs = 2;
    for (const auto& [key, tally] : eiToWos_) {
        const Text& winner = *tally.Winner();
        if (winner == key || spellings_.contains(key) || tally.WinnerCount() < kSeveralPairs) continue;
        Organisation found = organisation(winner);
        if (!found.spelling.empty() || !found.c3.empty()) style.organisations[key] = std::move(found);
    }
    style.writesC3 = withC3_ * 2 > withAddresses_;
    return style;
}

}  // namespace ruvuvov1::WosStyle
