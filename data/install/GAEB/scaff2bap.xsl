<?xml version="1.0" encoding="UTF-8"?>
<!-- First step of the GAEB conversion: the template (CorvaneVorlage.xml)
     with the costing of a rigged project (parameter ScaffCalc: the file the
     polling command writes, root "Tekrin") becomes a neutral bill of
     quantities ("bap").

     The costing writes amounts with ',' between thousands and '.' before
     the cents ("1,234.56"), quantities with '.' ("120.50") and hours as
     "h:mm" ("12:30").  Here amounts become plain decimals and hours decimal
     hours with two places. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:param name="ScaffCalc" select="''"/>
  <xsl:variable name="calc" select="document($ScaffCalc)/Tekrin"/>

  <xsl:template name="amount">
    <xsl:param name="text"/>
    <xsl:value-of select="format-number(number(translate($text, ',', '')), '0.00')"/>
  </xsl:template>

  <xsl:template name="hours">
    <xsl:param name="text"/>
    <xsl:value-of select="format-number(number(substring-before($text, ':'))
                          + number(substring-after($text, ':')) div 60, '0.00')"/>
  </xsl:template>

  <xsl:template match="/bap">
    <xsl:if test="not($calc)">
      <xsl:message terminate="yes">
        <xsl:text>No costing of a rigged project in "</xsl:text>
        <xsl:value-of select="$ScaffCalc"/>
        <xsl:text>"</xsl:text>
      </xsl:message>
    </xsl:if>
    <bap>
      <xsl:copy-of select="Projekt"/>
      <xsl:copy-of select="LV"/>
      <Positionen>
        <xsl:for-each select="$calc/tgItem">
          <Position RNoPart="{@RNoPart}" Leistung="{@Service_No}">
            <Text><xsl:value-of select="normalize-space(.)"/></Text>
            <Menge><xsl:value-of select="format-number(number(@Qty), '0.000')"/></Menge>
            <Einheit><xsl:value-of select="@QU"/></Einheit>
            <Einheitspreis>
              <xsl:call-template name="amount"><xsl:with-param name="text" select="@UP"/></xsl:call-template>
            </Einheitspreis>
            <Gesamtpreis>
              <xsl:call-template name="amount"><xsl:with-param name="text" select="@IT"/></xsl:call-template>
            </Gesamtpreis>
            <Stunden>
              <xsl:call-template name="hours"><xsl:with-param name="text" select="@Zeit"/></xsl:call-template>
            </Stunden>
            <xsl:if test="@Miete">
              <Miete>
                <xsl:call-template name="amount"><xsl:with-param name="text" select="@Miete"/></xsl:call-template>
              </Miete>
            </xsl:if>
          </Position>
        </xsl:for-each>
      </Positionen>
      <Aufwand>
        <xsl:for-each select="$calc/Zeitaufwand">
          <Zeit Art="{normalize-space(.)}">
            <xsl:attribute name="Stunden">
              <xsl:call-template name="hours"><xsl:with-param name="text" select="@Summe"/></xsl:call-template>
            </xsl:attribute>
          </Zeit>
        </xsl:for-each>
      </Aufwand>
    </bap>
  </xsl:template>
</xsl:stylesheet>
