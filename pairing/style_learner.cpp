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
    if (names_.empty() && spellings_.empty() && c3_.empty() && eiToWos_.empty()) {  // the first: taken whole
        *this = std::move(other);
        return;
    }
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
    // Each organisation's spelling, and its C3 name: the one of the same key, else the one in the same place.
    std::vector<Text> keys;
    for (const WosReference::Address& address : paper.addresses) {
        TextView first = FirstPart(address.text);
        Text key = OrganisationKey(first);
        if (key.empty()) continue;
        spellings_[key].Add(first);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
    }
    std::vector<bool> named(paper.c3.size(), false), linked(keys.size(), false);
    std::vector<Text> c3Keys;
    for (const Text& name : paper.c3) c3Keys.push_back(OrganisationKey(name));
    for (std::size_t k = 0; k < keys.size(); ++k)
        for (std::size_t c = 0; c < paper.c3.size(); ++c)
            if (!named[c] && c3Keys[c] == keys[k]) {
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
    std::vector<std::pair<long long, Text>> eiByNumber;
    AffiliationLinker::ForEachAffiliation(affiliations, [&](const AffiliationLinker::Affiliation& a) {
        AddressForm::ForEachAddress(a.text, [&](TextView address) {
            if (std::optional<TextView> name = AddressForm::OrganisationOf(address))
                eiByNumber.emplace_back(a.number, OrganisationKey(*name));
        });
        return true;
    });
    std::vector<Text> wosAll;                                // each address's organisation key
    std::vector<std::pair<Text, std::size_t>> wosByName;     // a bracketed name's key, and its address
    for (const WosReference::Address& address : paper.addresses) {
        for (TextView name : address.authors) wosByName.emplace_back(NameKey(name), wosAll.size());
        wosAll.push_back(OrganisationKey(FirstPart(address.text)));
    }
    std::vector<const Text*> ei, wos;
    auto vote = [&] {
        for (const Text* key : ei)
            if (std::find_if(wos.begin(), wos.end(), [&](const Text* w) { return *w == *key; }) != wos.end())
                votes.organisations.emplace_back(*key, *key);
        if (ei.size() == 1 && wos.size() == 1 && *ei[0] != *wos[0]) votes.organisations.emplace_back(*ei[0], *wos[0]);
    };
    // Files without names in brackets: a paper of one address, beside a record of one organisation.
    if (wosByName.empty()) {
        for (const auto& [number, key] : eiByNumber) ei.push_back(&key);
        for (const Text& key : wosAll) wos.push_back(&key);
        vote();
        return votes;
    }
    // The WOS organisations of a name's key, in the paper's order; false where it names none.
    auto wosOf = [&](TextView key) {
        wos.clear();
        for (const auto& [name, address] : wosByName)
            if (name == key) wos.push_back(&wosAll[address]);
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
    for (const auto& [key, tally] : eiToWos_) {
        Organisation found = organisation(*tally.Winner());
        if (!found.spelling.empty() || !found.c3.empty()) style.organisations[key] = std::move(found);
    }
    return style;
}

}  // namespace ruvuvov1::WosStyle
