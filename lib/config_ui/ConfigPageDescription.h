// A configuration page's description for the search index, made from the page's own controls:
// the object model a form description would give, with each Qt control named by the component
// class it stands for, so the search's class table decides what counts.
#pragma once

#include <string>

#include "config/DFMParser.h"

class QWidget;

namespace halyard {

// The component class the search knows a Qt control by ("TLabel", "TCheckBox", ...); controls
// without one keep the name of their Qt class.
std::string ConfigComponentClassOf(const QWidget& widget);
// The model of `page` and every control on it, in creation order; the root carries `className`.
TRef<IDFMObject> DescribeConfigurationWidget(QWidget& page, const std::string& className);
// The model of a page made afresh from its registered class, or null when the class is not
// registered or no application object exists to make widgets with.
TRef<IDFMObject> DescribeConfigurationPage(const std::string& className);

}  // namespace halyard
