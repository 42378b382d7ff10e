// The sale screens' menus reach the dialogs this library has once the entry
// point installed them; the hooks other parts own stay empty (shown disabled).
#include <gtest/gtest.h>

#include "application/container/provider_container.h"
#include "application/sale/sale_screen_neighbours.h"
#include "application/without_back_end.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"

namespace vyk {
namespace {

TEST(SaleScreenNeighbourDialogs, EveryContainerGetsTheLibrarysDialogsAndOnlyThose) {
    installSaleScreenNeighbourDialogs();
    ProviderContainer container{test::withoutDocumentBackEnd()};
    const std::shared_ptr<SaleScreenNeighbours> hooks = container.read(saleScreenNeighboursProvider);
    ASSERT_TRUE(hooks);
    EXPECT_TRUE(hooks->support && hooks->version && hooks->statistics && hooks->syncConfiguration &&
                hooks->openBackOffice && hooks->invoiceLookup && hooks->orderLookup);
    EXPECT_FALSE(hooks->productEditor || hooks->customerEditor || hooks->printSharing);
}

}  // namespace
}  // namespace vyk
