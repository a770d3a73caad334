<?xml version="1.0" encoding="UTF-8"?>
<!--
  A WSDL 1.1 description as a definitions document (the vocabulary of xsd2def.xslt, which this
  sheet imports for the schemas under "types"), plus

    message   name; one property per part: name and type, or ref and refnamespace for a part
              that names a global element
    portType  name
      operation  name
        input / output  message (local name), action (WS-Addressing Action, else for the input
                        the binding's soapAction; empty: the import composes one)

  A document whose root is no WSDL definitions element gives no output.
-->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
                xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/"
                xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/"
                xmlns:wsaw="http://www.w3.org/2006/05/addressing/wsdl"
                xmlns:wsam="http://www.w3.org/2007/05/addressing/metadata"
                exclude-result-prefixes="xs wsdl soap soap12 wsaw wsam">
  <xsl:import href="xsd2def.xslt"/>
  <xsl:output method="xml" indent="yes" encoding="UTF-8"/>

  <xsl:template match="/">
    <xsl:apply-templates select="wsdl:definitions" mode="wsdl-root"/>
  </xsl:template>

  <xsl:template match="wsdl:definitions" mode="wsdl-root">
    <definitions targetNamespace="{@targetNamespace}" name="{@name}">
      <xsl:apply-templates select="wsdl:import[@location]" mode="wsdl-import"/>
      <xsl:apply-templates select="wsdl:types/xs:schema" mode="content"/>
      <xsl:apply-templates select="wsdl:message" mode="wsdl-message"/>
      <xsl:apply-templates select="wsdl:portType" mode="wsdl-port"/>
    </definitions>
  </xsl:template>

  <xsl:template match="wsdl:import" mode="wsdl-import">
    <import>
      <xsl:attribute name="name">
        <xsl:call-template name="quoted">
          <xsl:with-param name="text">
            <xsl:call-template name="base-name">
              <xsl:with-param name="path" select="@location"/>
            </xsl:call-template>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:attribute>
      <xsl:attribute name="location"><xsl:value-of select="@location"/></xsl:attribute>
    </import>
  </xsl:template>

  <xsl:template match="wsdl:message" mode="wsdl-message">
    <message name="{@name}">
      <xsl:for-each select="wsdl:part">
        <xsl:choose>
          <xsl:when test="@element">
            <xsl:variable name="prefix" select="substring-before(@element, ':')"/>
            <property>
              <xsl:attribute name="ref">
                <xsl:call-template name="local-part"><xsl:with-param name="qname" select="@element"/></xsl:call-template>
              </xsl:attribute>
              <xsl:attribute name="refnamespace">
                <xsl:value-of select="namespace::*[name() = $prefix]"/>
              </xsl:attribute>
            </property>
          </xsl:when>
          <xsl:otherwise>
            <property name="{@name}">
              <xsl:attribute name="type">
                <xsl:choose>
                  <xsl:when test="@type">
                    <xsl:call-template name="type-name">
                      <xsl:with-param name="qname" select="@type"/>
                      <xsl:with-param name="context" select="."/>
                    </xsl:call-template>
                  </xsl:when>
                  <xsl:otherwise>Any</xsl:otherwise>
                </xsl:choose>
              </xsl:attribute>
            </property>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:for-each>
    </message>
  </xsl:template>

  <xsl:template match="wsdl:portType" mode="wsdl-port">
    <portType name="{@name}">
      <xsl:for-each select="wsdl:operation">
        <xsl:variable name="operation" select="@name"/>
        <xsl:variable name="soapAction"
                      select="/wsdl:definitions/wsdl:binding/wsdl:operation[@name = $operation]/*[self::soap:operation or self::soap12:operation]/@soapAction"/>
        <operation name="{@name}">
          <xsl:for-each select="wsdl:input[1]">
            <input>
              <xsl:attribute name="message">
                <xsl:call-template name="local-part"><xsl:with-param name="qname" select="@message"/></xsl:call-template>
              </xsl:attribute>
              <xsl:attribute name="action">
                <xsl:choose>
                  <xsl:when test="@wsaw:Action"><xsl:value-of select="@wsaw:Action"/></xsl:when>
                  <xsl:when test="@wsam:Action"><xsl:value-of select="@wsam:Action"/></xsl:when>
                  <xsl:otherwise><xsl:value-of select="$soapAction[1]"/></xsl:otherwise>
                </xsl:choose>
              </xsl:attribute>
            </input>
          </xsl:for-each>
          <xsl:for-each select="wsdl:output[1]">
            <output>
              <xsl:attribute name="message">
                <xsl:call-template name="local-part"><xsl:with-param name="qname" select="@message"/></xsl:call-template>
              </xsl:attribute>
              <xsl:attribute name="action">
                <xsl:choose>
                  <xsl:when test="@wsaw:Action"><xsl:value-of select="@wsaw:Action"/></xsl:when>
                  <xsl:otherwise><xsl:value-of select="@wsam:Action"/></xsl:otherwise>
                </xsl:choose>
              </xsl:attribute>
            </output>
          </xsl:for-each>
        </operation>
      </xsl:for-each>
    </portType>
  </xsl:template>
</xsl:stylesheet>
