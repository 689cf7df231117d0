// The EI field labels the reader knows, as data: each label with the field
// it fills, that field's workbook column, and the labels that stand for
// another (Inspec's and NTIS's names for Compendex fields).
//
// The 35 fields the program has always read come first and are the first 35
// workbook columns, in this order. Every other field, known here or not,
// gets a column after them in the order the folder's exports first show it.
#pragma once

#include "text/primitives.h"

#include <array>
#include <optional>

namespace ruvuvov1 {

constexpr int kFieldCount = 35;  // the fields with a fixed workbook column

// The fields the program knows by name. Fields 1 to 35 are also their
// workbook columns; the rest are numbered on from there.
enum Field : int {
    kAccessionNumber = 1,
    kTitle,
    kAuthors,
    kAuthorAffiliation,
    kCorrespondingAuthor,
    kCorrAuthorAffiliation,
    kSourceTitle,
    kAbbreviatedSourceTitle,
    kVolume,
    kMonographTitle,
    kIssue,
    kIssueDate,
    kPublicationYear,
    kPages,
    kArticleNumber,
    kLanguage,
    kIssn,
    kEIssn,
    kCoden,
    kIsbn10,
    kIsbn13,
    kDocumentType,
    kConferenceName,
    kConferenceDate,
    kConferenceLocation,
    kConferenceCode,
    kPublisher,
    kAbstract,
    kNumberOfReferences,
    kMainHeading,
    kControlledTerms,
    kUncontrolledTerms,
    kClassificationCode,
    kDoi,
    kDatabase,
    // Known beyond the first 35: Compendex's other fields, then Inspec's and NTIS's own.
    kApplicationNumber,
    kPriorityInformation,
    kPatentNumber,
    kAssignee,
    kTitleOfTranslation,
    kEditors,
    kVolumeTitle,
    kReportNumber,
    kOriginalSource,
    kSponsor,
    kAbstractType,
    kNumberOfClaims,
    kNumberOfTables,
    kSpecificNames,
    kSuppl,
    kPageCount,
    kMajorTerms,
    kSpeciesTerms,
    kRegionalTerms,
    kCasRegistryNumbers,
    kTreatment,
    kSource,
    kPublicationDate,
    kInspecControlledTerms,
    kInspecClassificationCodes,
    kNtisControlledTerms,
    kNtisClassificationCodes,
    kInventors,
    kFilingDate,
    kIssuingOrganization,
    kPartNumber,
    kPlaceOfPublication,
    kCountryOfPublication,
    kMaterialIdentityNumber,
    kNumericalDataIndexing,
    kChemicalIndexing,
    kAstronomicalObjectIndexing,
    kDiscipline,
    kIpcCode,
    kFundingDetails,
    kFundingText,
    kAccessType,
    kOpenAccessTypes,
    kKnownFieldEnd,
};

constexpr int kKnownFieldCount = kKnownFieldEnd - 1;

struct FieldLabel {
    TextView label;  // as the export writes it, with its colon
    Field field;
    // A record without `field` of its own gets this label's value there
    // ("Inspec controlled terms:" fills Controlled terms); a record that has
    // both keeps this one in a column of its own.
    std::optional<Field> standsFor = std::nullopt;
};

// Every label the reader knows, one for each known field.
inline constexpr std::array<FieldLabel, kKnownFieldCount> EiFieldTable{{
    {u"Accession number:", kAccessionNumber},                    // UT
    {u"Title:", kTitle},                                         // TI
    {u"Authors:", kAuthors},                                     // AU, AF, C1
    {u"Author affiliation:", kAuthorAffiliation},                // C1
    {u"Corresponding author:", kCorrespondingAuthor},            // RP, EM
    {u"Corr. author affiliation:", kCorrAuthorAffiliation},      // RP
    {u"Source title:", kSourceTitle},                            // SO
    {u"Abbreviated source title:", kAbbreviatedSourceTitle},     // JI
    {u"Volume:", kVolume},                                       // VL
    {u"Monograph title:", kMonographTitle},
    {u"Issue:", kIssue},                                         // IS
    {u"Issue date:", kIssueDate},
    {u"Publication year:", kPublicationYear},                    // PY
    {u"Pages:", kPages},                                         // BP, EP
    {u"Article number:", kArticleNumber},                        // AR
    {u"Language:", kLanguage},                                   // LA
    {u"ISSN:", kIssn},                                           // SN
    {u"E-ISSN:", kEIssn},                                        // EI
    {u"CODEN:", kCoden},
    {u"ISBN-10:", kIsbn10},                                      // BN
    {u"ISBN-13:", kIsbn13},                                      // BN
    {u"Document type:", kDocumentType},                          // DT
    {u"Conference name:", kConferenceName},                      // CT
    {u"Conference date:", kConferenceDate},                      // CY
    {u"Conference location:", kConferenceLocation},              // CL
    {u"Conference code:", kConferenceCode},
    {u"Publisher:", kPublisher},                                 // PU
    {u"Abstract:", kAbstract},                                   // AB
    {u"Number of references:", kNumberOfReferences},             // NR
    {u"Main heading:", kMainHeading},                            // ID
    {u"Controlled terms:", kControlledTerms},                    // ID
    {u"Uncontrolled terms:", kUncontrolledTerms},                // ID
    {u"Classification code:", kClassificationCode},
    {u"DOI:", kDoi},                                             // DI
    {u"Database:", kDatabase},
    {u"Application number:", kApplicationNumber},
    {u"Priority information:", kPriorityInformation},
    {u"Patent number:", kPatentNumber},
    {u"Assignee:", kAssignee},
    {u"Title of translation:", kTitleOfTranslation},
    {u"Editors:", kEditors},                                     // BE
    {u"Volume title:", kVolumeTitle},
    {u"Report number:", kReportNumber},
    {u"Original source:", kOriginalSource},
    {u"Sponsor:", kSponsor},                                     // SP
    {u"Abstract type:", kAbstractType},
    {u"Number of claims:", kNumberOfClaims},
    {u"Number of tables:", kNumberOfTables},
    {u"Specific Names:", kSpecificNames},
    {u"Suppl:", kSuppl},
    {u"Page count:", kPageCount},                                // PG
    {u"Major terms:", kMajorTerms},
    {u"Species terms:", kSpeciesTerms},
    {u"Regional terms:", kRegionalTerms},
    {u"CAS registry number(s):", kCasRegistryNumbers},
    {u"Treatment:", kTreatment},
    {u"Source:", kSource, kSourceTitle},                         // SO
    {u"Publication date:", kPublicationDate},                    // PY, by its year
    {u"Inspec controlled terms:", kInspecControlledTerms, kControlledTerms},
    {u"Inspec classification codes:", kInspecClassificationCodes, kClassificationCode},
    {u"NTIS controlled terms:", kNtisControlledTerms, kControlledTerms},
    {u"NTIS classification codes:", kNtisClassificationCodes, kClassificationCode},
    {u"Inventors:", kInventors},
    {u"Filing date:", kFilingDate},
    {u"Issuing organization:", kIssuingOrganization},
    {u"Part number:", kPartNumber},
    {u"Place of publication:", kPlaceOfPublication},
    {u"Country of publication:", kCountryOfPublication},
    {u"Material Identity Number:", kMaterialIdentityNumber},
    {u"Numerical data indexing:", kNumericalDataIndexing},
    {u"Chemical indexing:", kChemicalIndexing},
    {u"Astronomical object indexing:", kAstronomicalObjectIndexing},
    {u"Discipline:", kDiscipline},
    {u"IPC Code:", kIpcCode},
    // Newer downloads' own: known, so that they end an abstract before them.
    {u"Funding details:", kFundingDetails},
    {u"Funding text:", kFundingText},
    {u"Access type:", kAccessType},
    {u"Open Access type(s):", kOpenAccessTypes},
}};

// The label of a known field.
inline TextView LabelOf(int field) { return EiFieldTable[static_cast<std::size_t>(field - 1)].label; }

// The known label that `line` begins with, if any.
const FieldLabel* KnownLabelAt(TextView line);
// The same in any case of its letters and after spaces («author
// affiliation:», « Abstract:»); `end` is set where the label ends.
const FieldLabel* KnownLabelInAnyCaseAt(TextView line, std::size_t& end);

// The length of the label form that `line` begins with ("Funding details:",
// colon included): up to five words of letters and "()./-" after a capital
// letter, digits only after a word's letters ("ISBN-10") or as the number of
// a label the service numbers ("Funding text 2"), then ":" and the value
// without a space between them ("Funding details:Number: 1"), which begins
// with no slash. 0 when the line does not begin so.
std::size_t LabelFormAt(TextView line);

// The length of a numbered label of the service's that `line` begins with
// («Funding text 2:», colon included), 0 for none: a field of its own,
// which ends an abstract as a label of the table does.
std::size_t NumberedLabelAt(TextView line);

}  // namespace ruvuvov1
