// A user who signs every order, in the whole chain: the certificate password stored through
// screen 3303, an order from 2101 confirmed in 2109, signed by the real signing component over
// the order's content and checked by the demo broker against the demo CA; the order number comes
// back into the screen.
#include "SignedOrderChain.h"

class OrderChainTest : public CSignedOrderChainTest {
protected:
    void BeforeStart() override { LogInAs("DEMO00023"); }
};

TEST_F(OrderChainTest, ASignedOrderFromTheOrderScreenIsConfirmedAndFilled) {
    StoreCertificatePassword("B223456781");
    ASSERT_FALSE(HasFatalFailure());
    FillOrder();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(PlaceSignedOrder("9A95-0023456", "signed_order").empty());
}
