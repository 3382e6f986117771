#pragma once
// What the signing component and the certificate manager share of certificate properties: the
// byte buffer, the DES cipher, MD5 and the protection of saved passwords.

#include "ZelCertProps/ByteBuffer.h"
#include "ZelCertProps/DesCipher.h"
#include "ZelCertProps/Digest.h"
#include "ZelCertProps/PasswordCipher.h"
#include "ZelCertProps/PropertiesFile.h"
