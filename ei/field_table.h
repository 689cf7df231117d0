// The EI field labels the reader understands, in the order a record's lines
// come in. A field's index (1 to 35) is its workbook column.
#pragma once

#include "text/primitives.h"

#include <array>

namespace ruvuvov1 {

constexpr int kFieldCount = 35;

inline constexpr std::array<TextView, kFieldCount> EiFieldTable{
    u"Accession number:",           //  1
    u"Title:",                      //  2
    u"Authors:",                    //  3
    u"Author affiliation:",         //  4
    u"Corresponding author:",       //  5
    u"Corr. author affiliation:",   //  6
    u"Source title:",               //  7
    u"Abbreviated source title:",   //  8
    u"Volume:",                     //  9
    u"Monograph title:",            // 10
    u"Issue:",                      // 11
    u"Issue date:",                 // 12
    u"Publication year:",           // 13
    u"Pages:",                      // 14
    u"Article number:",             // 15
    u"Language:",                   // 16
    u"ISSN:",                       // 17
    u"E-ISSN:",                     // 18
    u"CODEN:",                      // 19
    u"ISBN-10:",                    // 20
    u"ISBN-13:",                    // 21
    u"Document type:",              // 22
    u"Conference name:",            // 23
    u"Conference date:",            // 24
    u"Conference location:",        // 25
    u"Conference code:",            // 26
    u"Publisher:",                  // 27
    u"Abstract:",                   // 28
    u"Number of references:",       // 29
    u"Main heading:",               // 30
    u"Controlled terms:",           // 31
    u"Uncontrolled terms:",         // 32
    u"Classification code:",        // 33
    u"DOI:",                        // 34
    u"Database:",                   // 35
};

// Field indexes the exports refer to by name.
enum Field : int {
    kAccessionNumber = 1,
    kTitle = 2,
    kAuthors = 3,
    kAuthorAffiliation = 4,
    kCorrespondingAuthor = 5,
    kCorrAuthorAffiliation = 6,
    kSourceTitle = 7,
    kAbbreviatedSourceTitle = 8,
    kVolume = 9,
    kIssue = 11,
    kPublicationYear = 13,
    kPages = 14,
    kArticleNumber = 15,
    kLanguage = 16,
    kIssn = 17,
    kEIssn = 18,
    kIsbn10 = 20,
    kIsbn13 = 21,
    kDocumentType = 22,
    kConferenceName = 23,
    kConferenceDate = 24,
    kConferenceLocation = 25,
    kPublisher = 27,
    kAbstract = 28,
    kNumberOfReferences = 29,
    kMainHeading = 30,
    kControlledTerms = 31,
    kUncontrolledTerms = 32,
    kDoi = 34,
};

inline TextView FieldLabel(int index) { return EiFieldTable[static_cast<std::size_t>(index - 1)]; }

}  // namespace ruvuvov1
