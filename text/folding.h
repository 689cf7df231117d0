// Texts folded for comparison, as the tools that count authors, papers
// and institutions compare them.
#pragma once

#include "text/primitives.h"

namespace ruvuvov1 {

// The text's letters without their accents: «García» «Garcia»,
// «Bjørnstad» «Bjornstad», «Łukasz» «Lukasz», «Straße» «Strasse».
Text WithoutAccents(TextView text);

// The text in upper case, every character that is no letter, digit or space
// left out, spaces single, none at the ends: «Nano-particles:  a review»
// «NANOPARTICLES A REVIEW», as bibliometrix compares titles.
Text ComparableWords(TextView text);

}  // namespace ruvuvov1
