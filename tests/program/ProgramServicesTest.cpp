// The program registers every service that the application shell calls.
#include "program/ProgramServices.h"
#include "app/AppServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ProgramServicesTest, EveryServiceTheShellCallsIsRegisteredAtStartUp) {
    // The services whose subsystem is not part of the program yet. Each
    // leaves this list in the commit that registers it, so a registration
    // that goes missing later fails here.
    const std::vector<std::string> notYetBuilt = {};
    Program::RegisterAppServices();
    EXPECT_EQ(AppServices::Unregistered(), notYetBuilt);
}
