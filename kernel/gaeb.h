// The GAEB conversion: the scaffold calculation XML of a project (the
// costing file the polling command writes) becomes a GAEB tender file in
// two XSL transformations run in process (libxslt): the first applies
// "scaff2bap.xsl" to the template "CorvaneVorlage.xml" with the calculation
// file as parameter ScaffCalc, the second applies "bapscaff2gaeb.xsl" to the
// intermediate result.  The three files lie in a tool folder the host names
// (the install tree ships them in GAEB/).
//
// Documents are read without network access, DTD loading or entity
// expansion; the stylesheets may read files but not write any or reach the
// network.  Every message of the parser or a stylesheet (xsl:message too)
// fails the conversion with its text.
#pragma once

#include <string>
#include <string_view>

namespace oskel {

// "OK"; throws common::Exception with the message of the first failure.
std::string ConvertXML2GAEB(std::string_view toolFolder, std::string_view scaffCalcFile,
                            std::string_view outputFile);

// Keeps the system's XML libraries loaded for the rest of the process once
// this library has used them: their global state (parser tables, registered
// XSLT extensions) belongs to every user in the host process and must not
// vanish when this library is unloaded.
void PinXmlLibraries();

}  // namespace oskel
