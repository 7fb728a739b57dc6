// What stripes and relations need from the document that holds them: its
// walls, stripes and relations by number, and the relations in their stored
// order.  The document lives above the model, so the model only knows this
// interface; the document implements it and attaches itself under its own
// address, which is what every wall carries in m_doc.
#pragma once

class CVELMDoc;
class c_Wall;
class TRelation;
class TStripe;

class c_StripeHost {
public:
    virtual ~c_StripeHost() = default;

    // The element numbered n; null when there is none.
    virtual c_Wall* GetWall(int number) const = 0;
    virtual TStripe* GetStripe(int number) const = 0;
    // The relation between stripes a and b, in either order; null when none.
    virtual TRelation* LookupRelation(int a, int b) const = 0;
    // The relations in their stored order.
    virtual int GetRelationCount() const = 0;
    virtual TRelation* GetRelationAt(int index) const = 0;
};

// Makes host answer for doc until it is detached (a null doc is ignored; a
// second attach under the same doc replaces the first).
void AttachStripeHost(const CVELMDoc* doc, c_StripeHost* host);
void DetachStripeHost(const CVELMDoc* doc);
// The host attached under doc; null for a null doc or none attached.
c_StripeHost* StripeHostOf(const CVELMDoc* doc);

// Attaches a host for the lifetime of the guard.
class c_StripeHostAttachment {
public:
    c_StripeHostAttachment(const CVELMDoc* doc, c_StripeHost* host) : m_doc(doc) {
        AttachStripeHost(doc, host);
    }
    ~c_StripeHostAttachment() { DetachStripeHost(m_doc); }
    c_StripeHostAttachment(const c_StripeHostAttachment&) = delete;
    c_StripeHostAttachment& operator=(const c_StripeHostAttachment&) = delete;

private:
    const CVELMDoc* m_doc;
};
