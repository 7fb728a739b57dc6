<?xml version="1.0" encoding="UTF-8"?>
<!-- Second step of the GAEB conversion: the neutral bill of quantities
     ("bap", made by scaff2bap.xsl) becomes a GAEB DA XML 3.2 bid (data phase
     84: the bill of quantities with unit prices and totals).  One lot, one
     category "01" holding every item; item numbers are the costing's row
     numbers with four digits ("0010"). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns="http://www.gaeb.de/GAEB_DA_XML/DA84/3.2">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/bap">
    <xsl:if test="not(Positionen/Position)">
      <xsl:message terminate="yes">The bill of quantities holds no item</xsl:message>
    </xsl:if>
    <xsl:variable name="total" select="format-number(sum(Positionen/Position/Gesamtpreis), '0.00')"/>
    <GAEB>
      <GAEBInfo>
        <Version>3.2</Version>
        <VersDate>2013-10</VersDate>
        <ProgSystem>Corvane</ProgSystem>
      </GAEBInfo>
      <PrjInfo>
        <NamePrj><xsl:value-of select="Projekt/Name"/></NamePrj>
        <LblPrj><xsl:value-of select="Projekt/Bezeichnung"/></LblPrj>
        <Cur><xsl:value-of select="Projekt/Waehrung"/></Cur>
        <CurLbl><xsl:value-of select="Projekt/WaehrungText"/></CurLbl>
      </PrjInfo>
      <Award>
        <DP>84</DP>
        <AwardInfo>
          <Cur><xsl:value-of select="Projekt/Waehrung"/></Cur>
          <CurLbl><xsl:value-of select="Projekt/WaehrungText"/></CurLbl>
        </AwardInfo>
        <BoQ ID="BoQ_1">
          <BoQInfo>
            <Name><xsl:value-of select="LV/Nummer"/></Name>
            <LblTx><xsl:value-of select="LV/Bezeichnung"/></LblTx>
            <BoQBkdn>
              <Type>BoQLevel</Type>
              <Length>2</Length>
              <Num>Yes</Num>
            </BoQBkdn>
            <BoQBkdn>
              <Type>Item</Type>
              <Length>4</Length>
              <Num>Yes</Num>
            </BoQBkdn>
            <Totals>
              <Total><xsl:value-of select="$total"/></Total>
            </Totals>
          </BoQInfo>
          <BoQBody>
            <BoQCtgy ID="Ctgy_1" RNoPart="01">
              <LblTx><xsl:value-of select="LV/Bezeichnung"/></LblTx>
              <BoQBody>
                <Itemlist>
                  <xsl:for-each select="Positionen/Position">
                    <Item ID="Item_{@RNoPart}" RNoPart="{format-number(@RNoPart, '0000')}">
                      <Qty><xsl:value-of select="Menge"/></Qty>
                      <QU><xsl:value-of select="Einheit"/></QU>
                      <Description>
                        <CompleteText>
                          <OutlineText>
                            <OutlTxt>
                              <TextOutlTxt>
                                <p><span><xsl:value-of select="Text"/></span></p>
                              </TextOutlTxt>
                            </OutlTxt>
                          </OutlineText>
                        </CompleteText>
                      </Description>
                      <UP><xsl:value-of select="Einheitspreis"/></UP>
                      <IT><xsl:value-of select="Gesamtpreis"/></IT>
                    </Item>
                  </xsl:for-each>
                </Itemlist>
              </BoQBody>
              <Totals>
                <Total><xsl:value-of select="$total"/></Total>
              </Totals>
            </BoQCtgy>
          </BoQBody>
        </BoQ>
      </Award>
    </GAEB>
  </xsl:template>
</xsl:stylesheet>
