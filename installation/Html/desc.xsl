<?xml version="1.0" encoding="UTF-8"?>
<!-- Shows a form's help text (Html/Desc, Html/Action or Html/Etc, one file per form named like
     the form file) as a page: the text of the last DESC element, as the designer's form
     information dialog shows it, blank lines at both ends trimmed and the others kept. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>

  <xsl:variable name="blanks" select="' &#9;&#10;&#13;'"/>

  <xsl:template match="/">
    <html>
      <head>
        <style>
          body { font-family: sans-serif; font-size: 13px; margin: 12px; color: #202020; }
          .desc { white-space: pre-wrap; line-height: 1.5; }
        </style>
      </head>
      <body>
        <div class="desc">
          <xsl:call-template name="trim">
            <xsl:with-param name="text"
                            select="string(/*/*[translate(local-name(), 'desc', 'DESC') = 'DESC'][last()])"/>
          </xsl:call-template>
        </div>
      </body>
    </html>
  </xsl:template>

  <!-- The text without blanks at either end; inner line breaks and indents stay. -->
  <xsl:template name="trim">
    <xsl:param name="text"/>
    <xsl:variable name="length" select="string-length($text)"/>
    <xsl:choose>
      <xsl:when test="$length &gt; 0 and contains($blanks, substring($text, 1, 1))">
        <xsl:call-template name="trim">
          <xsl:with-param name="text" select="substring($text, 2)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="$length &gt; 0 and contains($blanks, substring($text, $length, 1))">
        <xsl:call-template name="trim">
          <xsl:with-param name="text" select="substring($text, 1, $length - 1)"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$text"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
