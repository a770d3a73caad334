<?xml version="1.0" encoding="UTF-8"?>
<!--
  An XML schema as a definitions document: the vocabulary the model import reads.

    definitions  targetNamespace, name (empty: the package takes the file's name)
      import / include   name (the imported package: its file name without folder and
                         extension, quoted as the import quotes names), location
      class        name, ancestor; property and enum children
      element      name, type: the global elements, which "ref" properties stand for
    property     name, type, isCollection, or ref and refnamespace; without a type its own
                 property children (nested content, read into the same class)
    enum         value

  XSD built-in types become the System classes String, Integer, Real, Boolean, Base64, Any.
  A document whose root is no schema gives no output.
-->
<xsl:stylesheet version="1.0"
                xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:xs="http://www.w3.org/2001/XMLSchema"
                exclude-result-prefixes="xs">
  <xsl:output method="xml" indent="yes" encoding="UTF-8"/>

  <xsl:variable name="xsdNamespace" select="'http://www.w3.org/2001/XMLSchema'"/>
  <xsl:variable name="plainNameCharacters"
                select="'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="xs:schema" mode="root"/>
  </xsl:template>

  <xsl:template match="xs:schema" mode="root">
    <definitions targetNamespace="{@targetNamespace}" name="">
      <xsl:apply-templates select="." mode="content"/>
    </definitions>
  </xsl:template>

  <!-- The schema's own imports, classes and global elements (also used for WSDL types). -->
  <xsl:template match="xs:schema" mode="content">
    <xsl:apply-templates select="xs:import[@schemaLocation] | xs:include[@schemaLocation]" mode="import"/>
    <xsl:apply-templates select="xs:complexType[@name] | xs:simpleType[@name]" mode="class"/>
    <xsl:apply-templates select="xs:element[@name]" mode="global"/>
  </xsl:template>

  <xsl:template match="xs:import | xs:include" mode="import">
    <xsl:element name="{local-name()}">
      <xsl:attribute name="name">
        <xsl:call-template name="quoted">
          <xsl:with-param name="text">
            <xsl:call-template name="base-name">
              <xsl:with-param name="path" select="@schemaLocation"/>
            </xsl:call-template>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:attribute>
      <xsl:attribute name="location"><xsl:value-of select="@schemaLocation"/></xsl:attribute>
    </xsl:element>
  </xsl:template>

  <!-- Named types -->

  <xsl:template match="xs:complexType" mode="class">
    <xsl:param name="name" select="@name"/>
    <xsl:variable name="derivation" select="(xs:complexContent | xs:simpleContent)/*[self::xs:extension or self::xs:restriction]"/>
    <class name="{$name}">
      <xsl:if test="$derivation/@base">
        <xsl:attribute name="ancestor">
          <xsl:call-template name="type-name">
            <xsl:with-param name="qname" select="$derivation/@base"/>
            <xsl:with-param name="context" select="$derivation"/>
          </xsl:call-template>
        </xsl:attribute>
      </xsl:if>
      <xsl:apply-templates select="." mode="members"/>
      <xsl:apply-templates select="$derivation" mode="members"/>
    </class>
  </xsl:template>

  <xsl:template match="xs:simpleType" mode="class">
    <xsl:param name="name" select="@name"/>
    <class name="{$name}">
      <xsl:if test="xs:restriction/@base">
        <xsl:attribute name="ancestor">
          <xsl:call-template name="type-name">
            <xsl:with-param name="qname" select="xs:restriction/@base"/>
            <xsl:with-param name="context" select="xs:restriction"/>
          </xsl:call-template>
        </xsl:attribute>
      </xsl:if>
      <xsl:for-each select="xs:restriction/xs:enumeration">
        <enum value="{@value}"/>
      </xsl:for-each>
    </class>
  </xsl:template>

  <!-- Members of a complex type, an extension or a group of particles, in document order. -->
  <xsl:template match="*" mode="members">
    <xsl:apply-templates select="xs:sequence | xs:all | xs:choice | xs:element | xs:attribute" mode="member"/>
  </xsl:template>

  <xsl:template match="xs:sequence | xs:all | xs:choice" mode="member">
    <xsl:apply-templates select="xs:sequence | xs:all | xs:choice | xs:element" mode="member"/>
  </xsl:template>

  <xsl:template match="xs:element[@ref]" mode="member">
    <xsl:variable name="prefix" select="substring-before(@ref, ':')"/>
    <property>
      <xsl:attribute name="ref">
        <xsl:call-template name="local-part"><xsl:with-param name="qname" select="@ref"/></xsl:call-template>
      </xsl:attribute>
      <xsl:attribute name="refnamespace">
        <xsl:choose>
          <xsl:when test="$prefix != ''"><xsl:value-of select="namespace::*[name() = $prefix]"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="namespace::*[name() = '']"/></xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:call-template name="collection"/>
    </property>
  </xsl:template>

  <xsl:template match="xs:element" mode="member">
    <property name="{@name}">
      <xsl:call-template name="declared-type"/>
      <xsl:call-template name="collection"/>
      <xsl:if test="not(@type) and xs:complexType">
        <xsl:apply-templates select="xs:complexType" mode="members"/>
        <xsl:apply-templates select="xs:complexType/*/*[self::xs:extension or self::xs:restriction]" mode="members"/>
      </xsl:if>
    </property>
  </xsl:template>

  <xsl:template match="xs:attribute[@name]" mode="member">
    <property name="{@name}">
      <xsl:call-template name="declared-type"/>
    </property>
  </xsl:template>

  <xsl:template match="*" mode="member"/>

  <!-- Global elements: a named type is recorded for "ref"; an anonymous one becomes a class of
       the element's name as well. -->
  <xsl:template match="xs:element" mode="global">
    <xsl:choose>
      <xsl:when test="@type">
        <element name="{@name}">
          <xsl:call-template name="declared-type"/>
        </element>
      </xsl:when>
      <xsl:when test="xs:complexType">
        <xsl:apply-templates select="xs:complexType" mode="class">
          <xsl:with-param name="name" select="@name"/>
        </xsl:apply-templates>
        <element name="{@name}" type="{@name}"/>
      </xsl:when>
      <xsl:when test="xs:simpleType">
        <xsl:apply-templates select="xs:simpleType" mode="class">
          <xsl:with-param name="name" select="@name"/>
        </xsl:apply-templates>
        <element name="{@name}" type="{@name}"/>
      </xsl:when>
      <xsl:otherwise>
        <element name="{@name}" type="String"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- Helpers -->

  <!-- The "type" attribute of an element or attribute declaration: the named type, the base of
       an anonymous simple type, nothing for anonymous complex content. -->
  <xsl:template name="declared-type">
    <xsl:choose>
      <xsl:when test="@type">
        <xsl:attribute name="type">
          <xsl:call-template name="type-name">
            <xsl:with-param name="qname" select="@type"/>
            <xsl:with-param name="context" select="."/>
          </xsl:call-template>
        </xsl:attribute>
      </xsl:when>
      <xsl:when test="xs:simpleType/xs:restriction/@base">
        <xsl:attribute name="type">
          <xsl:call-template name="type-name">
            <xsl:with-param name="qname" select="xs:simpleType/xs:restriction/@base"/>
            <xsl:with-param name="context" select="xs:simpleType/xs:restriction"/>
          </xsl:call-template>
        </xsl:attribute>
      </xsl:when>
      <xsl:when test="xs:simpleType or (not(xs:complexType) and not(self::xs:element))">
        <xsl:attribute name="type">String</xsl:attribute>
      </xsl:when>
      <xsl:when test="not(xs:complexType)">
        <xsl:attribute name="type">Any</xsl:attribute>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="collection">
    <xsl:if test="@maxOccurs = 'unbounded' or number(@maxOccurs) &gt; 1">
      <xsl:attribute name="isCollection">true</xsl:attribute>
    </xsl:if>
  </xsl:template>

  <!-- A type reference by qualified name: XSD built-ins as System classes, others by local name. -->
  <xsl:template name="type-name">
    <xsl:param name="qname"/>
    <xsl:param name="context"/>
    <xsl:variable name="prefix" select="substring-before($qname, ':')"/>
    <xsl:variable name="local">
      <xsl:call-template name="local-part"><xsl:with-param name="qname" select="$qname"/></xsl:call-template>
    </xsl:variable>
    <xsl:variable name="uri" select="string($context/namespace::*[name() = $prefix])"/>
    <xsl:choose>
      <xsl:when test="$uri = $xsdNamespace">
        <xsl:call-template name="builtin-type"><xsl:with-param name="local" select="$local"/></xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$local"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="builtin-type">
    <xsl:param name="local"/>
    <xsl:choose>
      <xsl:when test="contains(' int integer long short byte nonNegativeInteger positiveInteger nonPositiveInteger negativeInteger unsignedLong unsignedInt unsignedShort unsignedByte ', concat(' ', $local, ' '))">Integer</xsl:when>
      <xsl:when test="contains(' decimal double float ', concat(' ', $local, ' '))">Real</xsl:when>
      <xsl:when test="$local = 'boolean'">Boolean</xsl:when>
      <xsl:when test="$local = 'base64Binary'">Base64</xsl:when>
      <xsl:when test="$local = 'anyType'">Any</xsl:when>
      <xsl:otherwise>String</xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="local-part">
    <xsl:param name="qname"/>
    <xsl:choose>
      <xsl:when test="contains($qname, ':')"><xsl:value-of select="substring-after($qname, ':')"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$qname"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The file name of a location without folder and extension. -->
  <xsl:template name="base-name">
    <xsl:param name="path"/>
    <xsl:choose>
      <xsl:when test="contains($path, '/')">
        <xsl:call-template name="base-name">
          <xsl:with-param name="path" select="substring-after($path, '/')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="without-extension"><xsl:with-param name="name" select="$path"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="without-extension">
    <xsl:param name="name"/>
    <xsl:param name="done" select="''"/>
    <xsl:choose>
      <xsl:when test="contains($name, '.')">
        <xsl:call-template name="without-extension">
          <xsl:with-param name="name" select="substring-after($name, '.')"/>
          <xsl:with-param name="done">
            <xsl:value-of select="$done"/>
            <xsl:if test="$done != ''">.</xsl:if>
            <xsl:value-of select="substring-before($name, '.')"/>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="$done != ''"><xsl:value-of select="$done"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$name"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- A name as the import quotes it: plain names unchanged, others in single quotes with
       single quotes doubled. -->
  <xsl:template name="quoted">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test="translate($text, $plainNameCharacters, '') = ''"><xsl:value-of select="$text"/></xsl:when>
      <xsl:otherwise>
        <xsl:text>'</xsl:text>
        <xsl:call-template name="doubled-quotes"><xsl:with-param name="text" select="$text"/></xsl:call-template>
        <xsl:text>'</xsl:text>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="doubled-quotes">
    <xsl:param name="text"/>
    <xsl:choose>
      <xsl:when test='contains($text, "&apos;")'>
        <xsl:value-of select='substring-before($text, "&apos;")'/>
        <xsl:text>''</xsl:text>
        <xsl:call-template name="doubled-quotes">
          <xsl:with-param name="text" select='substring-after($text, "&apos;")'/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
