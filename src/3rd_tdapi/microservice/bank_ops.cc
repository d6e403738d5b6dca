// Bank-securities transfers and balances: six operations of TraderApi and
// their answer handlers. A transfer and a bank-balance query are answered
// with the serial numbers of the bank requests they started; for each one a
// day's-transfer query follows from the network thread under the same
// request id, tagged with its origin in inner_param, and that query's answer
// reaches the caller's transfer or balance callback.
#include <cinttypes>
#include <ctime>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>

#include "3rd_tdapi/microservice/ms_answers.h"
#include "3rd_tdapi/session/process_settings.h"
#include "3rd_tdapi/trader/trader_api_impl.h"
#include "3rd_tdapi/transport/logger.h"
#include "ec/digest.h"
#include "ec/text.h"

namespace ZOR {
namespace {

// Origin tags: each day's-transfer query carries one in inner_param, and its answer handler
// compares the tag with these three to choose the transfer, balance or own-query callback. Any
// other value ends in an error log and no callback.
constexpr const char* kTagTransfer = "605";
constexpr const char* kTagBalance = "606";
constexpr const char* kTagOwnQuery = "608";

// The origin tag of every day's-transfer query in flight, by message GUID:
// an answer that cannot be parsed, or the transport's own answer to a frame
// it could not write, carries no inner_param, yet must still reach the
// callback of its origin. Entries leave with their answer, or oldest first
// by age and count, so a flood of queries that are never answered costs
// neither memory nor time on later inserts.
class FollowUpTags {
 public:
  // Records the tag under guid. It first evicts from the front while the list is full or its
  // oldest entry is older than kMaxAgeSec, so the loop touches only entries that leave. With
  // put_at 1000, a Put at 1601 evicts that entry and a Put at 1600 keeps it.
  void Put(const std::string& guid, const std::string& tag) {
    int64_t now = static_cast<int64_t>(time(nullptr));
    std::lock_guard<std::mutex> lock(mu_);
    while (!order_.empty() &&
           (order_.size() >= kMaxFollowUpTags || now - order_.front().put_at > kMaxAgeSec)) {
      index_.erase(order_.front().guid);
      order_.pop_front();
    }
    // A GUID already present is removed from both containers first. Otherwise its old list node
    // would stay behind, and evicting it later would erase the index entry of the new one.
    auto found = index_.find(guid);
    if (found != index_.end()) {
      order_.erase(found->second);
      index_.erase(found);
    }
    order_.push_back({guid, tag, now});
    // The index keeps an iterator to the node just pushed. std::list iterators stay valid when
    // other nodes are erased, so Take can remove any entry and eviction the front one without a
    // search.
    index_.emplace(guid, std::prev(order_.end()));
  }
  // Removes and returns the tag of guid. It returns an empty string when the GUID was never put,
  // already taken, evicted or cleared, so a second Take of the same GUID returns empty.
  std::string Take(const std::string& guid) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = index_.find(guid);
    if (it == index_.end()) return std::string();
    // The tag is moved out before its node is erased, since erasing destroys it.
    std::string tag = std::move(it->second->tag);
    order_.erase(it->second);
    index_.erase(it);
    return tag;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mu_);
    index_.clear();
    order_.clear();
  }

 private:
  // Ten minutes: an entry older than this at the next Put is evicted whether or not its answer
  // came.
  static constexpr int64_t kMaxAgeSec = 600;
  struct Entry {
    std::string guid;
    std::string tag;
    int64_t put_at;
  };
  std::mutex mu_;
  // order_ holds entries in insertion order; index_ maps each GUID to its node in order_, with one
  // entry per GUID in each.
  std::list<Entry> order_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

FollowUpTags& Tags() {
  // Allocated once and never deleted, so no destructor runs at exit under a network thread still
  // calling Put or Take; initialization of the local static runs once, even across threads.
  static FollowUpTags* tags = new FollowUpTags;  // outlives every network thread
  return *tags;
}

// fmt must hold exactly one %d, which takes request_id; the result is the error text PutMsContent
// raises when serialization fails.
std::string SeqnoText(const char* fmt, int request_id) { return FormatString(fmt, request_id); }

}  // namespace

// Drops every remembered tag. An answer that arrives afterwards without inner_param gets an empty
// tag and ends in the error log of OnQueryBankSecurTransferResponse, with no callback.
void ForgetFollowUpTags() { Tags().Clear(); }

namespace {

// The day's-transfer query, built but not sent: the session check, then the
// request with its origin tag in inner_param.
int BuildBankSecurTransferQuery(TraderCommonImpl* session, QueryBankSecurTransferReq* req, int request_id,
                                const std::string& tag, microservice::MicroServiceCommReq* ms,
                                microservice::QueryBankSecurTransferRequest* content) {
  // The session and request check under the query's function code; on failure nothing is built.
  if (int rc = PrepareMsReq(session, request_id, "200080410608", kTarSysBank, *ms, req)) return rc;
  // The origin tag travels with the request, so a parsed answer returns it in inner_param.
  ms->set_inner_param(tag);
  FillMsCommon(session, content, content->mutable_brhid(), content->mutable_fundid());
  content->set_moneytype(CurrencyTypeToText(req->currency_type));
  content->set_sno(req->sno);
  // Serializes content into ms; a failure raises the error with the seqno text and returns its
  // code.
  if (int rc = PutMsContent(*content, *ms, SeqnoText("Serialize failed,seqno:%d", request_id))) return rc;
  PutMsFixParam(session, *ms, false, true);
  return 0;
}

int SendBankSecurTransferQuery(TraderCommonImpl* session, microservice::MicroServiceCommReq& ms, int request_id,
                               const std::string& tag) {
  // Each send draws its own GUID, so follow-up queries that share one request id are told apart by
  // it.
  std::string guid = NewRequestGuid();
  Tags().Put(guid, tag);  // before the send: the answer may come at once
  int rc = SendMsReqWithGuid(session, ms, microservice::kQueryBankSecurTransferRequest, request_id, guid);
  // A failed send never gets an answer, so its tag is taken back at once instead of waiting for
  // eviction.
  if (rc != 0) Tags().Take(guid);
  return rc;
}

// The day's-transfer queries that follow one transfer or balance answer, one
// per serial number. They differ in nothing else, so the request is built for
// the first one and only its serial number changes for the next: an answer
// of many records costs one request building, not one per record. Each send
// still starts with its own session check, as a query of its own would.
class FollowUpQueries {
 public:
  FollowUpQueries(TraderCommonImpl* session, int request_id, const char* tag)
      : session_(session), request_id_(request_id), tag_(tag) {}

  // Sends the query for one serial number. The first call builds the whole request; later ones
  // rerun only the request check, set sno and serialize again into the same ms_. For records with
  // sno 11, 12 and 13, the build runs with 11 and the next two sends change only sno. built_ stays
  // false when the build fails, so the next record tries a full build again.
  int Send(int64_t sno) {
    QueryBankSecurTransferReq req{};
    req.sno = sno;
    if (!built_) {
      // A failed earlier build may have left ms_ and content_ half filled; clearing makes each
      // build start from empty messages.
      ms_.Clear();
      content_.Clear();
      if (int rc = BuildBankSecurTransferQuery(session_, &req, request_id_, tag_, &ms_, &content_)) return rc;
      built_ = true;
    } else {
      // Clears the thread's error before the check, as an operation does first, so a failure here
      // leaves only its own error.
      ClearLastError();
      if (int rc = CheckRequest(session_, &req, request_id_)) return rc;
      // req carries only sno, the one field that changes between sends.
      content_.set_sno(sno);
      OwnProtobufWork own;  // a runtime complaint here is the library's
      if (!content_.SerializeToString(ms_.mutable_requestcontent()))
        return RaiseError(kErrPackFailed, "Serialize failed,seqno:%d", request_id_);
    }
    // ms_ is sent again as it stands; only the GUID is new for each send.
    return SendBankSecurTransferQuery(session_, ms_, request_id_, tag_);
  }

 private:
  // Not owned; it must outlive this object, which the shown handlers keep only for the length of
  // one answer.
  TraderCommonImpl* session_;
  const int request_id_;
  const std::string tag_;
  // Set only after a successful build; it chooses between the full build and the short path in
  // Send.
  bool built_ = false;
  microservice::MicroServiceCommReq ms_;
  microservice::QueryBankSecurTransferRequest content_;
};

}  // namespace

// ---------------------------------------------------------------- operations

int TraderApiImpl::BankSecTransfer(BankSecTransferReq* req, int request_id) {
  // Checks stop at the first failure, in this order: session, currency, bank code, busi_type '1'
  // or '2', fund_effect above zero, bank password, then the fund password for busi_type '2' only.
  // The answer carries serial numbers and reaches the caller only through the follow-up queries of
  // OnBankSecTransferResponse.
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "200080410605", kTarSysBank, ms, req)) return rc;
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;
  std::string bank_code = RawField(req->bank_code);
  if (bank_code.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.bank_code is empty");
  if (req->busi_type != '1' && req->busi_type != '2')
    return RaiseError(kErrInvalidParam, "Invalid param, req.busi_type:%c", req->busi_type);
  if (req->fund_effect <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, req.fund_effect:%" PRId64, req->fund_effect);
  std::string bank_pwd = RawField(req->bank_pwd);
  if (bank_pwd.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.bank_pwd is empty");
  std::string fund_pwd = RawField(req->gm_fund_pwd);
  if (req->busi_type == '2' && fund_pwd.empty())
    return RaiseError(kErrInvalidParam, "Invalid param, req.gm_fund_pwd is empty");

  microservice::BankSecTransferRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_moneytype(CurrencyTypeToText(req->currency_type));
  content.set_bankcode(Utf8Text(bank_code));
  content.set_busitype(Utf8Char(req->busi_type));
  content.set_fundeffect(req->fund_effect);
  std::string user_code;
  CopyUserCode(&_session, &user_code);
  // gmfundpwd carries ec::PasswordDigest over the session's user code and the fund password; with
  // busi_type '1' the fund password may be empty, and the digest is then taken over that empty
  // text.
  content.set_gmfundpwd(ec::PasswordDigest(user_code.data(), user_code.size(), fund_pwd.data(), fund_pwd.size()));
  content.set_bankpwd(Utf8Text(bank_pwd));
  content.set_fundpwd(Utf8Text(fund_pwd));
  if (int rc = PutMsContent(content, ms, SeqnoText("Serialize failed, seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kBankSecTransferRequest, request_id);
}

int TraderApiImpl::QueryBankBalance(QueryBankBalanceReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // The bank code is checked before the currency here, the reverse of the transfer, so with both
  // invalid the bank-code error is raised. The answer's serial numbers lead to follow-up queries
  // tagged for the balance callback.
  if (int rc = PrepareMsReq(&_session, request_id, "200080410606", kTarSysBank, ms, req)) return rc;
  std::string bank_code = RawField(req->bank_code);
  if (bank_code.empty()) return RaiseError(kErrInvalidParam, "Invalid param, req.bank_code is empty");
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;

  microservice::QueryBankBalanceRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_moneytype(CurrencyTypeToText(req->currency_type));
  content.set_bankcode(Utf8Text(bank_code));
  if (int rc = PutMsContent(content, ms, SeqnoText("Serialize failed, seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryBankBalanceRequest, request_id);
}

int TraderApiImpl::QueryBankInfo(QueryBankInfoReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  // Only the session and currency are checked; the answer is delivered directly by
  // OnQueryBankInfoResponse.
  if (int rc = PrepareMsReq(&_session, request_id, "200080410601", kTarSysBank, ms, req)) return rc;
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;

  microservice::QueryBankInfoRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_moneytype(CurrencyTypeToText(req->currency_type));
  if (int rc = PutMsContent(content, ms, SeqnoText("Serialize failed,seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryBankInfoRequest, request_id);
}

int TraderApiImpl::QueryBankSecurTransfer(QueryBankSecurTransferReq* req, int request_id) {
  // The caller's own query takes the own-query tag, so its answer goes to
  // OnQueryBankSecurTransferRsp through the today filter.
  return SendQueryBankSecurTransfer(req, request_id, kTagOwnQuery);
}

int TraderApiImpl::SendQueryBankSecurTransfer(QueryBankSecurTransferReq* req, int request_id,
                                              const std::string& tag) {
  microservice::MicroServiceCommReq ms;
  microservice::QueryBankSecurTransferRequest content;
  // Build with the tag in inner_param, then send under a new GUID that remembers the same tag.
  if (int rc = BuildBankSecurTransferQuery(&_session, req, request_id, tag, &ms, &content)) return rc;
  return SendBankSecurTransferQuery(&_session, ms, request_id, tag);
}

int TraderApiImpl::QueryHisBankSecurTrans(QueryHisBankSecurTransReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "200080410609", kTarSysBank, ms, req)) return rc;
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;
  if (int rc = CheckQryDirect(req->qry_direct)) return rc;
  // The count is checked against 500 after the currency and direction checks; pos_str goes back as
  // posstr to continue a page.
  if (int rc = CheckQueryNum(req->query_num, 500)) return rc;

  microservice::QueryHisBankSecurTransRequest content;
  FillMsCommon(&_session, &content, content.mutable_brhid(), content.mutable_fundid());
  content.set_begindate(req->begin_date);
  content.set_enddate(req->end_date);
  content.set_moneytype(CurrencyTypeToText(req->currency_type));
  content.set_qrydirect(Utf8Char(req->qry_direct));
  content.set_qrynum(static_cast<int64_t>(req->query_num));
  content.set_posstr(Utf8Field(req->pos_str));
  if (int rc = PutMsContent(content, ms, SeqnoText("Serialize failed, seqno:%d", request_id))) return rc;
  PutMsFixParam(&_session, ms, false, true);
  return SendMsReq(&_session, ms, microservice::kQueryHisBankSecurTransRequest, request_id);
}

int TraderApiImpl::AvailableAmtTransfer(AvailableAmtTransferReq* req, int request_id) {
  microservice::MicroServiceCommReq ms;
  if (int rc = PrepareMsReq(&_session, request_id, "200080410610", kTarSysBank, ms, req)) return rc;
  // All four ids are read before any is checked, and one error covers whichever is empty; the
  // currency and amount checks follow.
  std::string in_fund = RawField(req->in_fund_id), in_org = RawField(req->in_orgid);
  std::string out_fund = RawField(req->out_fund_id), out_org = RawField(req->out_orgid);
  if (in_fund.empty() || in_org.empty() || out_fund.empty() || out_org.empty())
    return RaiseError(kErrInvalidParam, "Invalid param, in_fund_id/in_orgid/out_fund_id/out_orgid is empty");
  if (int rc = CheckCurrencyType(req->currency_type)) return rc;
  if (req->fund_effect <= 0)
    return RaiseError(kErrInvalidParam, "Invalid param, req.fund_effect:%" PRId64, req->fund_effect);

  microservice::AvailableAmtTransferRequest content;
  // No fundid here: the two accounts go into infundid and outfundid, each joined with its org id
  // by FormatFundId.
  FillMsCommon(&_session, &content, content.mutable_brhid(), nullptr);
  content.set_infundid(Utf8Text(FormatFundId(in_fund.c_str(), in_org.c_str())));
  content.set_outfundid(Utf8Text(FormatFundId(out_fund.c_str(), out_org.c_str())));
  content.set_moneytype(CurrencyTypeToText(req->currency_type));
  content.set_fundeffect(req->fund_effect);
  content.set_remark(Utf8Field(req->remark));
  if (int rc = PutMsContent(content, ms, SeqnoText("Serialize failed, seqno:%d", request_id))) return rc;
  // This operation sends without PutMsFixParam, unlike the other bank operations.
  return SendMsReq(&_session, ms, microservice::kAvailableAmtTransferRequest, request_id);
}

// ---------------------------------------------------------------- answers

void TraderApiImpl::OnBankSecTransferResponse(const zor::Htpp& htpp) {
  // A parse failure gives one callback with the parse error and an empty out. Otherwise this
  // handler calls back only when a follow-up fails to send; answers of successful sends reach the
  // caller from OnQueryBankSecurTransferResponse under the same seqno. A parsed list with no
  // record gives no callback here.
  BankSecTransferRsp out;
  ResetAnswer(&_session, &out);
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  microservice::BankSecTransferResponse list;
  if (ParseMsRsp(htpp, &rsp, &err) != 0 || ParseListFirst(rsp, &list, &err) != 0) {
    spi()->OnBankSecTransferRsp(&out, &err, htpp.seqno());
    return;
  }
  // One FollowUpQueries per answer, so the request is built once for all of its records.
  FollowUpQueries follow(&_session, htpp.seqno(), kTagTransfer);
  for (const microservice::BankSeTransfer& rec : list.responselistfirst()) {
    if (follow.Send(rec.sno()) != 0) {
      ResetAnswer(&_session, &out);
      // GetLastErrorInfo returns this thread's error, which holds the failing send's code and
      // text.
      spi()->OnBankSecTransferRsp(&out, GetLastErrorInfo(), htpp.seqno());
    }
  }
}

void TraderApiImpl::OnQueryBankBalanceResponse(const zor::Htpp& htpp) {
  QueryBankBalanceRsp out;
  ResetAnswer(&_session, &out);
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  microservice::QueryBankBalanceResponse list;
  if (ParseMsRsp(htpp, &rsp, &err) != 0 || ParseListFirst(rsp, &list, &err) != 0) {
    spi()->OnQueryBankBalanceRsp(&out, &err, htpp.seqno());
    return;
  }
  // Same flow as the transfer answer, under the balance tag; a failed follow-up reports through
  // the balance callback.
  FollowUpQueries follow(&_session, htpp.seqno(), kTagBalance);
  for (const microservice::BankBalance& rec : list.responselistfirst()) {
    int rc = follow.Send(rec.sno());
    if (rc != 0) {
      ResetAnswer(&_session, &out);
      ErrorInfo failed{};
      failed.errcode = rc;  // the code alone: the text stays with the network thread
      spi()->OnQueryBankBalanceRsp(&out, &failed, htpp.seqno());
    }
  }
}

void TraderApiImpl::OnQueryBankSecurTransferResponse(const zor::Htpp& htpp) {
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  int rc = ParseMsRsp(htpp, &rsp, &err);
  // On an unpack failure the wire tag is not used, and the remembered tag decides.
  std::string tag = rc == kErrUnpackFailed ? std::string() : rsp.inner_param();
  // Taken whether or not the wire has a tag, so the entry leaves with its answer either way. A
  // transport answer with no inner_param, whose GUID was put with the transfer tag, goes to
  // OnBankSecTransferRsp with its error.
  std::string remembered = Tags().Take(htpp.msg_guid());
  if (tag.empty()) tag = remembered;  // no tag on the wire: the one it was sent with
  microservice::QueryBankSecurTransferResponse list;
  // The list is parsed only when the envelope parsed; rc keeps the first failure, which every
  // branch reports.
  if (rc == 0) rc = ParseListFirst(rsp, &list, &err);
  const int id = htpp.seqno();

  if (tag == kTagTransfer) {
    BankSecTransferRsp out;
    ResetAnswer(&_session, &out);
    if (rc != 0) {
      spi()->OnBankSecTransferRsp(&out, &err, id);
      return;
    }
    // One transfer callback per record, each with err as the two parses left it.
    for (const microservice::BankSecurTransfer& rec : list.responselistfirst()) {
      out.busitype = FirstByte(rec.busitype());
      out.sno = rec.sno();
      out.fundeffect = rec.fundeffect();
      out.fundbal = rec.fundbal();
      out.status = FirstByte(rec.status());
      spi()->OnBankSecTransferRsp(&out, &err, id);
    }
    return;
  }
  if (tag == kTagBalance) {
    QueryBankBalanceRsp out;
    ResetAnswer(&_session, &out);
    if (rc != 0) {
      spi()->OnQueryBankBalanceRsp(&out, &err, id);
      return;
    }
    for (const microservice::BankSecurTransfer& rec : list.responselistfirst()) {
      out.sno = rec.sno();
      out.fundbal = rec.fundbal();
      out.status = FirstByte(rec.status());
      spi()->OnQueryBankBalanceRsp(&out, &err, id);
    }
    return;
  }
  if (tag == kTagOwnQuery) {
    BankSecurTransferDetail out;
    ResetAnswer(&_session, &out);
    if (rc != 0) {
      spi()->OnQueryBankSecurTransferRsp(&out, &err, id, true);
      return;
    }
    // Records dated before today are dropped, and last_delivered is reset on each record so that
    // only a delivered final record ends the list. Records dated today, today and yesterday give
    // two calls with false, then a closing no-data call with true; an empty list gives only the
    // closing call.
    const int32_t today = TodayDate();
    const int n = list.responselistfirst_size();
    bool last_delivered = false;
    for (int i = 0; i < n; ++i) {
      const microservice::BankSecurTransfer& rec = list.responselistfirst(i);
      last_delivered = false;
      if (rec.operdate() < today) continue;  // only the day's transfers
      out.operdate = rec.operdate();
      out.opertime = Times10(rec.opertime());
      out.currency_type = CurrencyTypeFromText(rec.moneytype());
      CopyText(out.custid, rec.custid().c_str());
      CopyText(out.bankcode, rec.bankcode().c_str());
      CopyAnsi(out.bankname, rec.bankname());
      out.busitype = FirstByte(rec.busitype());
      out.sno = rec.sno();
      out.fundeffect = rec.fundeffect();
      out.fundbal = rec.fundbal();
      CopyAnsi(out.remark, rec.remark());
      out.status = FirstByte(rec.status());
      CopyText(out.bankmsgid, rec.bankmsgid().c_str());
      CopyAnsi(out.bankmsg, rec.bankmsg());
      out.syserrid = rec.syserrid();
      last_delivered = i == n - 1;
      spi()->OnQueryBankSecurTransferRsp(&out, &err, id, last_delivered);
    }
    if (!last_delivered) {
      // The filter dropped the last record: end the list all the same.
      ResetAnswer(&_session, &out);
      SetNoData(&err);
      spi()->OnQueryBankSecurTransferRsp(&out, &err, id, true);
    }
    return;
  }
  // An unknown or empty tag: no callback is made for this answer.
  ZLOG_ERROR("inner param error,request_id:{}, msgtype:{}, msg_guid:{}, cid:{}", id, htpp.msgtype(),
             htpp.msg_guid(), htpp.cid());
}

// Every record call carries the last record's posstr.
void TraderApiImpl::OnQueryHisBankSecurTransResponse(const zor::Htpp& htpp) {
  auto call = AnswerCalls(spi(), &TraderSpi::OnQueryHisBankSecurTransRsp, htpp.seqno());
  microservice::QueryHisBankSecurTransResponse list;
  if (!ParseMsList<HisBankSecurTransDetail>(&_session, htpp, &list, call)) return;
  const auto& records = list.responselistfirst();
  // pos is copied before delivery because every record's callback returns the page's last posstr,
  // while each record's own posstr goes into out->posstr.
  const std::string pos = records.Get(records.size() - 1).posstr();
  DeliverRecords<HisBankSecurTransDetail>(
      AnswerHead{&_session}, ListState{}, records,
      [](const microservice::HisBankSecurTrans& rec, HisBankSecurTransDetail* out) {
        CopyText(out->posstr, rec.posstr().c_str());
        out->sysdate = rec.sysdate();
        out->operdate = rec.operdate();
        out->opertime = Times10(rec.opertime());
        out->sno = rec.sno();
        CopyText(out->fundid, rec.fundid().c_str());
        out->currency_type = CurrencyTypeFromText(rec.moneytype());
        CopyText(out->custid, rec.custid().c_str());
        CopyAnsi(out->custfullname, rec.custfullname());
        CopyText(out->bankcode, rec.bankcode().c_str());
        CopyAnsi(out->bankname, rec.bankname());
        out->busitype = FirstByte(rec.busitype());
        out->fundeffect = rec.fundeffect();
        out->fundbal = rec.fundbal();
        CopyAnsi(out->remark, rec.remark());
        out->status = FirstByte(rec.status());
        out->sourcetype = FirstByte(rec.sourcetype());
        out->strikeflag = FirstByte(rec.strikeflag());
        CopyText(out->bankmsgid, rec.bankmsgid().c_str());
        CopyAnsi(out->bankmsg, rec.bankmsg());
        out->syserrid = rec.syserrid();
      },
      [&](int, const HisBankSecurTransDetail&) { return pos.c_str(); }, call);
}

void TraderApiImpl::OnAvailableAmtTransferResponse(const zor::Htpp& htpp) {
  AvailableAmtTransferRsp out;
  ResetAnswer(&_session, &out);
  ErrorInfo err{};
  microservice::MicroServiceCommRsp rsp;
  microservice::AvailableAmtTransferResponse list;
  // The list is parsed only to fill err. out carries no record field, so the caller learns only
  // success or the error, in one callback.
  if (ParseMsRsp(htpp, &rsp, &err) == 0) ParseListFirst(rsp, &list, &err);
  spi()->OnAvailableAmtTransferRsp(&out, &err, htpp.seqno());
}

void TraderApiImpl::OnQueryBankInfoResponse(const zor::Htpp& htpp) {
  auto call = AnswerCalls(spi(), &TraderSpi::OnQueryBankInfoRsp, htpp.seqno());
  microservice::QueryBankInfoResponse list;
  if (!ParseMsList<BankInfoDetail>(&_session, htpp, &list, call)) return;
  DeliverRecords<BankInfoDetail>(
      AnswerHead{&_session}, ListState{}, list.responselistfirst(),
      [](const microservice::BankInfoDeatil& rec, BankInfoDetail* out) {
        CopyText(out->custid, rec.custid().c_str());
        out->currency_type = CurrencyTypeFromText(rec.moneytype());
        CopyText(out->bankcode, rec.bankcode().c_str());
        CopyAnsi(out->bankname, rec.bankname());
        CopyText(out->bankid, rec.bankid().c_str());
        out->bankpwdflag = FirstByte(rec.bankpwdflag());
        out->qrybankfund = FirstByte(rec.qrybankfund());
        out->status = FirstByte(rec.status());
        out->banktype = FirstByte(rec.banktype());
        out->sourcetype = FirstByte(rec.sourcetype());
        out->custodystate = FirstByte(rec.custodystate());
        out->custodyflag = FirstByte(rec.custodyflag());
        out->confirmflag = FirstByte(rec.confirmflag());
      },
      [](int, const BankInfoDetail&) { return ""; }, call);
}

}  // namespace ZOR
